/*
 * Collects titled windows by walking the desktop's children and finds a window by title.
 */
#include "app/WindowsList.h"

namespace app {

void SystemWindowsList::Refresh() {
    entries_.clear();
    for (HWND w = ::GetWindow(::GetDesktopWindow(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        char title[255];
        // The buffer holds 254 characters and the closing null, so longer titles are cut.
        const int length = ::GetWindowTextA(w, title, sizeof(title));
        if (length > 0) entries_.push_back({std::string(title, std::size_t(length)), w});
    }
}

HWND SystemWindowsList::FindByTitle(const std::string& title) const { return ::FindWindowA(nullptr, title.c_str()); }

}  // namespace app
