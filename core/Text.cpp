#include "core/Text.h"

namespace core {

std::string StripBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out.push_back(c);
    return out;
}

std::string ZeroPad(std::string_view text, std::size_t width) {
    std::string out = StripBlanks(text);
    if (out.size() < width) out.insert(0, width - out.size(), '0');
    return out;
}

}  // namespace core
