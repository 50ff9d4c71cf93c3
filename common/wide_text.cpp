/*
 * Widens ANSI text in two passes, first measuring, then converting.
 */
#include "common/wide_text.h"

#include <windows.h>

namespace kestrava {

std::wstring WidenAnsi(const char* text) {
    if (text == nullptr) {
        return std::wstring();
    }
    // Length -1 makes the count include the terminator: "abc" gives 4, later trimmed to 3.
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));  // the terminator
    return wide;
}

}  // namespace kestrava
