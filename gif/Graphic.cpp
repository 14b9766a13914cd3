#include "gif/Graphic.h"

#include <fstream>
#include <stdexcept>

namespace gif {

void Graphic::SaveToFile(const std::filesystem::path& path) const {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("Cannot create file " + path.string());
    file.exceptions(std::ios::badbit | std::ios::failbit);
    SaveToStream(file);
    file.close();
}

void Graphic::Changed() {
    if (OnChange) OnChange(*this);
}

void Graphic::Progress(ProgressStage stage, int percent, const std::string& message) const {
    if (OnProgress) OnProgress(*this, stage, percent, message);
}

}  // namespace gif
