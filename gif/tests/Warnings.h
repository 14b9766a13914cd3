/*
 * Collects the warnings of a TGIFImage as text; the handler points back to the log, which must
 * stay in place while the image can warn.
 */
#pragma once
#include <string>
#include <vector>

#include "gif/GIFImage.h"

namespace gif::test {

// Records the warnings an image reports.
struct WarningLog {
    std::vector<std::string> messages;
    void Attach(TGIFImage& image) {
        image.WarningHandler = [this](const void*, int severity, const std::string& message) {
            // Severity 1 is stored bare; others get a prefix such as "severity 2: ".
            messages.push_back(severity == 1 ? message : "severity " + std::to_string(severity) + ": " + message);
        };
    }
};

}  // namespace gif::test
