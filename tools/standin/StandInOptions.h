#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/LcdGeometry.h"
#include "tools/standin/LcdScene.h"

namespace standin {

enum class Advance { Timer, Message };

struct Options {
    core::CalculatorModel model = core::CalculatorModel::TI89;
    core::EmulatorView view = core::EmulatorView::Normal1x;
    core::EmulatorSkin skin = core::EmulatorSkin::None;
    std::string title;  // empty: "Virtual TI - " + model text
    int widthOffset = 0;
    Content content = Content::Moving;
    Advance advance = Advance::Timer;
    int intervalMs = 100;
    int x = 40, y = 40;
};

// Parses "--model TI-89 --view large --skin default --title T --width-offset 1
// --content card|moving --advance timer|message --interval 50 --x 10 --y 10".
// Returns the error text on bad input.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& out);

std::string WindowTitle(const Options& options);

// Posted to the stand-in's window to advance the moving content by one step.
inline constexpr unsigned kStepMessage = 0x8000 + 1;  // WM_APP + 1

}  // namespace standin
