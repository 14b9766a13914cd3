#pragma once
// The list of top-level windows with their titles, in Z order from the top.
#include <windows.h>

#include <string>
#include <vector>

namespace app {

struct WindowEntry {
    std::string title;
    HWND window = nullptr;
};

class WindowsList {
public:
    virtual ~WindowsList() = default;
    // Rebuilds the list: every top-level window with a non-empty title, hidden ones included.
    virtual void Refresh() = 0;
    virtual const std::vector<WindowEntry>& Entries() const = 0;
    // The top-level window the system finds by this title alone.
    virtual HWND FindByTitle(const std::string& title) const = 0;
};

class SystemWindowsList : public WindowsList {
public:
    void Refresh() override;
    const std::vector<WindowEntry>& Entries() const override { return entries_; }
    HWND FindByTitle(const std::string& title) const override;

private:
    std::vector<WindowEntry> entries_;
};

}  // namespace app
