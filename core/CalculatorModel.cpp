/*
 * Recognises the emulator among window titles and names the calculator model it shows.
 * DetectEmulator looks for the marker in any letter case, then ModelFromTitle searches that same
 * title, case-sensitively, for the texts ModelTitleText supplies. ModelDisplayName departs from
 * those texts only for the two Plus models.
 */
#include "core/CalculatorModel.h"

namespace core {

std::string_view ModelTitleText(CalculatorModel model) {
    switch (model) {
        case CalculatorModel::TI82: return "TI-82";
        case CalculatorModel::TI83: return "TI-83";
        case CalculatorModel::TI83Plus: return "TI-83+";
        case CalculatorModel::TI85: return "TI-85";
        case CalculatorModel::TI86: return "TI-86";
        case CalculatorModel::TI89: return "TI-89";
        case CalculatorModel::TI92: return "TI-92";
        case CalculatorModel::TI92Plus: return "TI-92+";
        case CalculatorModel::None: break;
    }
    return {};
}

std::string_view ModelDisplayName(CalculatorModel model) {
    switch (model) {
        case CalculatorModel::TI83Plus: return "TI-83 Plus";
        case CalculatorModel::TI92Plus: return "TI-92 Plus";
        default: return ModelTitleText(model);
    }
}

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper;
}

CalculatorModel ModelFromTitle(std::string_view title) {
    // The order of kAllModels decides: "TI-83+" also contains "TI-83", so the Plus model must come
    // first. None has to stay out of the list, as its empty text is found in every title.
    for (CalculatorModel model : kAllModels)
        if (title.find(ModelTitleText(model)) != std::string_view::npos) return model;
    return CalculatorModel::None;
}

Detection DetectEmulator(std::span<const std::string> titlesTopFirst) {
    for (std::size_t i = 0; i < titlesTopFirst.size(); ++i) {
        const std::string_view title = std::string_view(titlesTopFirst[i]).substr(0, kTitleLimit);
        if (title.empty()) continue;
        // A title with the marker but no known model still yields its index, with None.
        if (AsciiUpper(title).find(kEmulatorMarker) != std::string::npos) return {i, ModelFromTitle(title)};
    }
    return {};
}

}  // namespace core
