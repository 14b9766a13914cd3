#pragma once
// The order the system's own sorted lists give texts: what the program's sorted
// lists are checked against.
#include <windows.h>

#include <string>
#include <vector>

#include "ui/Unicode.h"

namespace wintest {

// The texts in the order a sorted list box of the system gives them.
inline std::vector<std::string> AsTheSystemSortsThem(const std::vector<std::string>& texts) {
    HWND list = ::CreateWindowExW(0, L"LISTBOX", L"", LBS_SORT | LBS_HASSTRINGS, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    for (const std::string& text : texts)
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ui::Wide(text).c_str()));
    std::vector<std::string> sorted;
    for (LRESULT i = 0, n = ::SendMessageW(list, LB_GETCOUNT, 0, 0); i < n; ++i) {
        std::wstring item(std::size_t(::SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0)) + 1, L'\0');
        item.resize(std::size_t(::SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(item.data()))));
        sorted.push_back(ui::Utf8(item));
    }
    ::DestroyWindow(list);
    return sorted;
}

}  // namespace wintest
