#include "gif/Graphic.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

namespace gif {

namespace {

// A short name of its own in the target's folder, which no other save is writing
// to: a name built onto the target's could pass the length one name may have.
std::filesystem::path PartialFileFor(const std::filesystem::path& target) {
    std::random_device random;
    char tag[24];
    std::snprintf(tag, sizeof tag, "~lg%08x.tmp", unsigned(random()));
    return target.parent_path() / tag;
}

// The name as UTF-8, exact on every platform (string() would go through the C locale).
std::string Utf8Name(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace

// The file is written beside the target and put in its place only when complete, so a
// save that fails leaves the target as it was.
void Graphic::SaveToFile(const std::filesystem::path& path) const {
    const std::filesystem::path partial = PartialFileFor(path);
    try {
        {
            std::ofstream file(partial, std::ios::binary | std::ios::trunc);
            if (!file) throw std::runtime_error("Cannot create file " + Utf8Name(path));
            file.exceptions(std::ios::badbit | std::ios::failbit);
            SaveToStream(file);
            file.close();
        }
        std::error_code error;
        std::filesystem::rename(partial, path, error);
        if (error) throw std::runtime_error("Cannot create file " + Utf8Name(path));
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw;
    }
}

void Graphic::Changed() {
    if (OnChange) OnChange(*this);
}

void Graphic::Progress(ProgressStage stage, int percent, const std::string& message) const {
    if (OnProgress) OnProgress(*this, stage, percent, message);
}

}  // namespace gif
