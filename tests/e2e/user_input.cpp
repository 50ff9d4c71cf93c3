/*
 * Turns pointer moves, button presses and key chords into SendInput events. The mouse functions
 * share one helper that sends a single event, and a click chains them, stopping at the first that
 * fails. Success means the events were inserted, not that a window has handled them, so callers
 * wait for the effect.
 */
#include "tests/e2e/user_input.h"

#include <vector>

namespace kestrava::e2e {

namespace {

bool SendMouse(DWORD flags, LONG dx = 0, LONG dy = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = flags;
    return ::SendInput(1, &input, sizeof(input)) == 1;
}

}  // namespace

bool MovePointerTo(POINT screenPoint) {
    // Absolute coordinates run from 0 to 65535 over the primary screen.
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    // Guards the divisions by width - 1 and height - 1 below.
    if (width <= 1 || height <= 1) {
        return false;
    }
    // Dividing by width - 1 maps the last pixel to the end of the range: on a width of 1920, x =
    // 1919 gives 65535.
    const LONG dx = MulDiv(screenPoint.x, 65535, width - 1);
    const LONG dy = MulDiv(screenPoint.y, 65535, height - 1);
    return SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, dx, dy);
}

bool PressLeftButton() {
    return SendMouse(MOUSEEVENTF_LEFTDOWN);
}

bool ReleaseLeftButton() {
    return SendMouse(MOUSEEVENTF_LEFTUP);
}

bool ClickAt(POINT screenPoint) {
    return MovePointerTo(screenPoint) && PressLeftButton() && ReleaseLeftButton();
}

bool PressKeys(std::initializer_list<WORD> virtualKeys) {
    std::vector<INPUT> inputs;
    for (const WORD key : virtualKeys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
        inputs.push_back(input);
    }
    // For Alt+Space the events are Alt down, Space down, Space up, Alt up.
    for (auto it = virtualKeys.end(); it != virtualKeys.begin();) {
        --it;
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *it;
        input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(*it, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    return ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

POINT CentreOf(HWND hwnd) {
    RECT rect{};
    ::GetWindowRect(hwnd, &rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

}  // namespace kestrava::e2e
