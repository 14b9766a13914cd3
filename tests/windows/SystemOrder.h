#pragma once
// The order the system's own sorted lists give texts: what the program's sorted
// lists are checked against.
#include <windows.h>

#include <string>
#include <vector>

namespace wintest {

// The texts in the order a sorted list box of the system gives them.
inline std::vector<std::string> AsTheSystemSortsThem(const std::vector<std::string>& texts) {
    HWND list = ::CreateWindowExA(0, "LISTBOX", "", LBS_SORT | LBS_HASSTRINGS, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    for (const std::string& text : texts) ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    std::vector<std::string> sorted;
    for (LRESULT i = 0, n = ::SendMessageA(list, LB_GETCOUNT, 0, 0); i < n; ++i) {
        std::string item(std::size_t(::SendMessageA(list, LB_GETTEXTLEN, WPARAM(i), 0)) + 1, '\0');
        item.resize(std::size_t(::SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(item.data()))));
        sorted.push_back(item);
    }
    ::DestroyWindow(list);
    return sorted;
}

}  // namespace wintest
