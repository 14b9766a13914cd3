/*
 * Plain byte-by-byte string helpers: only the space is dropped, and only a to z are folded, so any
 * other byte passes through as it is.
 */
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
    // The width counts what is left without blanks: " 7" at width 3 gives "007".
    if (out.size() < width) out.insert(0, width - out.size(), '0');
    return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

}  // namespace core
