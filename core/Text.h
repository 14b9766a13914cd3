#pragma once
#include <string>
#include <string_view>

namespace core {

// The text with every space removed; tabs and everything else stay.
std::string StripBlanks(std::string_view text);

// StripBlanks, then "0" in front up to `width` characters; longer texts unchanged.
std::string ZeroPad(std::string_view text, std::size_t width);

// Equal apart from the case of ASCII letters.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace core
