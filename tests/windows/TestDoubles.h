#pragma once
// What several Windows-side tests share: a scripted window list, typing over an
// edit box, and the arguments that start the LCD stand-in as one geometry entry.
#include <windows.h>

#include <string>
#include <vector>

#include "app/WindowsList.h"
#include "core/CalculatorModel.h"
#include "core/LcdGeometry.h"
#include "ui/Unicode.h"

namespace wintest {

// Top-level windows as a test lists them, top first.
class FakeWindowsList : public app::WindowsList {
public:
    void Refresh() override { ++refreshes; }
    const std::vector<app::WindowEntry>& Entries() const override { return entries; }
    HWND FindByTitle(const std::string& title) const override {
        for (const auto& e : entries)
            if (e.title == title) return e.window;
        return nullptr;
    }
    std::vector<app::WindowEntry> entries;
    int refreshes = 0;
};

// Types over the whole text (UTF-8) of an edit box, a key at a time, as a user would.
inline void TypeOver(HWND edit, const std::string& text) {
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    for (const wchar_t unit : ui::Wide(text)) ::SendMessageW(edit, WM_CHAR, WPARAM(unit), 0);
}

// The stand-in as the entry's model, view and skin, showing `content`, advancing
// only when told, at (30, 20).
inline std::vector<std::string> StandInArgs(const core::LcdGeometryEntry& e, const char* content) {
    return {"--model", std::string(core::ModelTitleText(e.model)), "--view",
            e.view == core::EmulatorView::Large2x ? "large" : "normal", "--skin",
            e.skin == core::EmulatorSkin::Default ? "default" : "none", "--content", content, "--advance", "message",
            "--x", "30", "--y", "20"};
}

}  // namespace wintest
