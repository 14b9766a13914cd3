#pragma once
// A settings store held in memory, for tests and for programs without a file.
// It can be told to refuse writes, as a read-only file would.
#include <string>
#include <utility>
#include <vector>

#include "core/IniFile.h"

namespace core {

class MemorySettingsStore : public SettingsStore {
public:
    explicit MemorySettingsStore(std::string name = "Lumigrab.ini") : name_(std::move(name)) {}

    std::string Name() const override { return name_; }
    std::optional<std::string> Read(std::string_view section, std::string_view key) override;
    std::vector<std::string> Keys(std::string_view section) override;
    bool HasSection(std::string_view section) override { return Find(section) != nullptr; }
    bool Write(std::string_view section, std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view section, std::string_view key) override;
    bool EraseSection(std::string_view section) override;

    // Every change fails while this is true.
    bool refuseWrites = false;
    // Changes made, refused ones not counted.
    int writes = 0;

    // The sections in file order, each with its keys in file order.
    struct Entry {
        std::string key, value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const std::vector<Section>& Sections() const { return sections_; }

private:
    Section* Find(std::string_view section);
    std::string name_;
    std::vector<Section> sections_;
};

}  // namespace core
