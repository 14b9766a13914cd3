/*
 * Adds integer parsing and error reporting to a settings store that knows only text and success
 * flags. Reads turn a missing value into the caller's fallback. Every change passes its result
 * through Check, so a refusal becomes an exception and can't go unnoticed.
 */
#include "core/IniFile.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace core {

namespace {

bool IsHexPrefixed(std::string_view text) {
    return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

}  // namespace

int ParseIniInteger(std::string_view text, int fallback) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (IsHexPrefixed(text)) {
        // Up to eight hex digits, taken as the 32 bits of the value.
        std::uint32_t value = 0;
        // from_chars takes no 0x prefix, hence the two skipped characters. The unsigned type lets
        // the top bit through: 0xFFFFFFFF becomes -1.
        const auto [end, error] = std::from_chars(first + 2, last, value, 16);
        if (error != std::errc() || end != last) return fallback;
        return static_cast<int>(value);
    }
    if (first != last && *first == '+') {
        ++first;  // a plus sign may lead a decimal integer, but not another sign
        // from_chars accepts a minus itself, so without this test "+-5" would be read as -5.
        if (first == last || *first == '-' || *first == '+') return fallback;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value, 10);
    // The whole text must be used up: "12a", an empty text and a bare "0x" all give the fallback,
    // as does a number beyond int.
    if (error != std::errc() || end != last) return fallback;
    return value;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) {
    std::optional<std::string> value = store_.Read(section, key);
    // Only a missing key gives the fallback; a key with an empty value returns the empty text.
    return value ? std::move(*value) : std::string(fallback);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) {
    const std::optional<std::string> value = store_.Read(section, key);
    return value ? ParseIniInteger(*value, fallback) : fallback;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) { return store_.Read(section, key).has_value(); }

// A section that has lost its last key counts as absent here, though HasSection may still find it.
bool IniFile::SectionExists(std::string_view section) { return !store_.Keys(section).empty(); }

void IniFile::Check(bool written) {
    if (!written) throw IniWriteError(store_.Name());
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Check(store_.Write(section, key, value));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) { Check(store_.DeleteKey(section, key)); }

void IniFile::EraseSection(std::string_view section) { Check(store_.EraseSection(section)); }

}  // namespace core
