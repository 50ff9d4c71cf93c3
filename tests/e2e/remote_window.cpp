/*
 * Finds the windows of another process, reads their text, class, focus and position, and posts key
 * presses to them. Window text is requested through SendBounded, which limits the wait for each
 * answer, and is then converted by ToUtf8, as class names are. Failures come back as empty values,
 * null or false rather than as exceptions.
 */
#include "tests/e2e/remote_window.h"

#include "tests/e2e/bounded_wait.h"

namespace kestrava::e2e {

std::optional<LRESULT> SendBounded(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    const auto limit = static_cast<UINT>(kUiWait.count());
    // The return value tells whether the window answered; the answer itself lands in result. A
    // window that answers 0 therefore still yields a value, not nullopt.
    if (::SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, limit, &result) == 0) {
        return std::nullopt;
    }
    return static_cast<LRESULT>(result);
}

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    // This call only measures. Because the length is passed explicitly, no terminator is counted,
    // so a single U+00E9 gives a size of 2.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr,
                          nullptr);
    return utf8;
}

std::string WindowText(HWND hwnd) {
    const auto length = SendBounded(hwnd, WM_GETTEXTLENGTH);
    if (!length || *length <= 0) {
        return {};
    }
    // WM_GETTEXT counts the terminator in the buffer size but not in its result: for a length of 5
    // it gets 6 and returns at most 5, to which the text is then cut.
    std::wstring text(static_cast<size_t>(*length) + 1, L'\0');
    const auto copied = SendBounded(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied ? static_cast<size_t>(*copied) : 0);
    return ToUtf8(text);
}

std::string ClassNameOf(HWND hwnd) {
    wchar_t name[256] = {};
    const int length = ::GetClassNameW(hwnd, name, static_cast<int>(std::size(name)));
    return ToUtf8(std::wstring(name, static_cast<size_t>(length > 0 ? length : 0)));
}

namespace {

struct ProcessWindows {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<ProcessWindows*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(hwnd, &owner);
    if (owner == search->processId) {
        search->found.push_back(hwnd);
    }
    return TRUE;
}

}  // namespace

std::vector<HWND> TopLevelWindowsOf(DWORD processId) {
    ProcessWindows search{processId, {}};
    ::EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

HWND FocusOfThreadOwning(HWND hwnd) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    const DWORD thread = ::GetWindowThreadProcessId(hwnd, nullptr);
    // Thread 0 must be caught first, since GetGUIThreadInfo would take it as the foreground
    // thread.
    if (thread == 0 || !::GetGUIThreadInfo(thread, &info)) {
        return nullptr;
    }
    return info.hwndFocus;
}

bool PostKeyPress(HWND hwnd, UINT virtualKey) {
    // lParam as the keyboard driver fills it: repeat count 1, the scan code,
    // and for the release the previous-state and transition bits.
    const DWORD scanCode = ::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC) & 0xFF;
    const DWORD down = 1 | (scanCode << 16);
    // For Enter, scan code 0x1C, down is 0x001C0001 and up is 0xC01C0001.
    const DWORD up = down | 0xC0000000u;
    return ::PostMessageW(hwnd, WM_KEYDOWN, virtualKey, static_cast<LPARAM>(down)) &&
           ::PostMessageW(hwnd, WM_KEYUP, virtualKey, static_cast<LPARAM>(up));
}

RECT ScreenRectOf(HWND hwnd) {
    RECT rect{};
    ::GetWindowRect(hwnd, &rect);
    return rect;
}

}  // namespace kestrava::e2e
