#pragma once
// The program's text is UTF-8; the system's is UTF-16. Both directions are exact,
// whatever the ANSI code page of the process is.
#include <string>
#include <string_view>

namespace ui {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace ui
