/*
 * Turns the command line into Options and derives the window title from them. Arguments are read
 * as pairs of key and value, and the first problem ends the parse with a message; no message means
 * success. Fields set before a problem keep their new values.
 */
#include "tools/standin/StandInOptions.h"

#include <charconv>

namespace standin {
namespace {

std::optional<int> ToInt(const std::string& text) {
    int value = 0;
    const char* begin = text.data();
    // from_chars takes a minus sign but no plus, so a leading plus is stepped over: "+5" gives 5.
    if (!text.empty() && text[0] == '+') ++begin;
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
    // The whole text must be a number in the range of int, so "12px" is refused.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& out) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& key = args[i];
        if (i + 1 >= args.size()) return "missing value for " + key;
        // The value is taken as it is, even if it looks like another key.
        const std::string& value = args[++i];
        if (key == "--model") {
            // None marks "not found", so an earlier or default model cannot hide an unknown name.
            out.model = core::CalculatorModel::None;
            for (auto m : core::kAllModels)
                if (value == core::ModelTitleText(m)) out.model = m;
            if (out.model == core::CalculatorModel::None) return "unknown model " + value;
        } else if (key == "--view") {
            if (value == "normal") out.view = core::EmulatorView::Normal1x;
            else if (value == "large") out.view = core::EmulatorView::Large2x;
            else return "unknown view " + value;
        } else if (key == "--skin") {
            if (value == "default") out.skin = core::EmulatorSkin::Default;
            else if (value == "none") out.skin = core::EmulatorSkin::None;
            else return "unknown skin " + value;
        } else if (key == "--title") {
            out.title = value;
        } else if (key == "--content") {
            if (value == "card") out.content = Content::TestCard;
            else if (value == "moving") out.content = Content::Moving;
            else return "unknown content " + value;
        } else if (key == "--advance") {
            if (value == "timer") out.advance = Advance::Timer;
            else if (value == "message") out.advance = Advance::Message;
            else return "unknown advance " + value;
        } else {
            // The remaining keys take numbers, and the value is converted before the key is
            // checked, so "--foo bar" reports the number and not the option.
            const auto number = ToInt(value);
            if (!number) return "not a number: " + value;
            // Offset and position may be negative, but an interval below 1 becomes 1.
            if (key == "--width-offset") out.widthOffset = *number;
            else if (key == "--interval") out.intervalMs = *number > 0 ? *number : 1;
            else if (key == "--x") out.x = *number;
            else if (key == "--y") out.y = *number;
            else return "unknown option " + key;
        }
    }
    return std::nullopt;
}

std::string WindowTitle(const Options& options) {
    if (!options.title.empty()) return options.title;
    return "Virtual TI - " + std::string(core::ModelTitleText(options.model));
}

}  // namespace standin
