/*
 * Keeps sections and their entries in vectors, in the order they were first written, and searches
 * them linearly without regard to case. Find is the shared lookup behind reads and writes. Each
 * change checks `refuseWrites` before touching anything, so a refused one alters neither the data
 * nor the count.
 */
#include "core/MemorySettingsStore.h"

#include <algorithm>

#include "core/Text.h"

namespace core {

// The pointer goes into `sections_` and holds only until a section is added or erased.
MemorySettingsStore::Section* MemorySettingsStore::Find(std::string_view section) {
    const auto it = std::find_if(sections_.begin(), sections_.end(),
                                 [&](const Section& s) { return EqualsIgnoringCase(s.name, section); });
    return it == sections_.end() ? nullptr : &*it;
}

std::optional<std::string> MemorySettingsStore::Read(std::string_view section, std::string_view key) {
    if (Section* s = Find(section))
        for (const Entry& e : s->entries)
            if (EqualsIgnoringCase(e.key, key)) return e.value;
    return std::nullopt;
}

std::vector<std::string> MemorySettingsStore::Keys(std::string_view section) {
    std::vector<std::string> keys;
    if (Section* s = Find(section))
        for (const Entry& e : s->entries) keys.push_back(e.key);
    return keys;
}

bool MemorySettingsStore::Write(std::string_view section, std::string_view key, std::string_view value) {
    if (refuseWrites) return false;
    ++writes;
    Section* s = Find(section);
    // The pointer is taken afresh from emplace_back, as the vector may have moved its sections.
    if (!s) s = &sections_.emplace_back(Section{std::string(section), {}});
    for (Entry& e : s->entries)
        if (EqualsIgnoringCase(e.key, key)) {
            // An overwritten key keeps its place and its original spelling; only the value
            // changes.
            e.value = value;
            return true;
        }
    s->entries.push_back({std::string(key), std::string(value)});
    return true;
}

bool MemorySettingsStore::DeleteKey(std::string_view section, std::string_view key) {
    if (refuseWrites) return false;
    ++writes;
    // A missing key or section is still a success and is counted. The section stays even when its
    // last key goes, so HasSection remains true while Keys is empty.
    if (Section* s = Find(section))
        std::erase_if(s->entries, [&](const Entry& e) { return EqualsIgnoringCase(e.key, key); });
    return true;
}

bool MemorySettingsStore::EraseSection(std::string_view section) {
    if (refuseWrites) return false;
    ++writes;
    std::erase_if(sections_, [&](const Section& s) { return EqualsIgnoringCase(s.name, section); });
    return true;
}

}  // namespace core
