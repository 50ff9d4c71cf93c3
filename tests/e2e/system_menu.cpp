/*
 * Drives a dialog's caption through real input and hit tests. Choosing a menu item brings the
 * dialog to the foreground, types Alt+Space, waits for a visible menu, then walks up and presses
 * Return, retrying while the caller's condition stays false. The close box is found by asking the
 * window itself what lies at each point.
 */
#include "tests/e2e/system_menu.h"

#include <chrono>

#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/remote_window.h"
#include "tests/e2e/user_input.h"

namespace kestrava::e2e {

namespace {

// The window class Windows gives to menus.
constexpr char kMenuClass[] = "#32768";

}  // namespace

bool HasVisibleMenu(DWORD processId) {
    for (HWND window : TopLevelWindowsOf(processId)) {
        if (::IsWindowVisible(window) && ClassNameOf(window) == kMenuClass) {
            return true;
        }
    }
    return false;
}

::testing::AssertionResult ChooseFromSystemMenu(KestravaApp& app, int stepsUp, const std::function<bool()>& opened) {
    constexpr int kAttempts = 3;
    constexpr std::chrono::milliseconds kOpenWait{3000};
    for (int attempt = 1;; ++attempt) {
        ::SetForegroundWindow(app.Dialog());
        // Typed keys go to whichever window has the foreground, so nothing is typed until the
        // dialog holds it.
        if (!WaitUntil([&] { return ::GetForegroundWindow() == app.Dialog(); })) {
            return ::testing::AssertionFailure() << "the main dialog does not come to the foreground";
        }
        if (!PressKeys({VK_MENU, VK_SPACE})) {
            return ::testing::AssertionFailure() << "Alt+Space could not be typed";
        }
        if (!WaitUntil([&] { return HasVisibleMenu(app.ProcessId()); })) {
            return ::testing::AssertionFailure() << "Alt+Space opened no system menu";
        }
        for (int step = 0; step < stepsUp; ++step) {
            if (!PressKeys({VK_UP})) {
                return ::testing::AssertionFailure() << "the menu item could not be reached";
            }
        }
        if (!PressKeys({VK_RETURN})) {
            return ::testing::AssertionFailure() << "the menu item could not be chosen";
        }
        // The wait is evaluated first, so the last attempt also gets its full three seconds.
        if (WaitUntil(opened, kOpenWait) || attempt == kAttempts) {
            return ::testing::AssertionSuccess();
        }
        // Close whatever the lost keys left open before the next attempt.
        for (int i = 0; i < 2 && HasVisibleMenu(app.ProcessId()); ++i) {
            PressKeys({VK_ESCAPE});
            WaitUntil([&] { return !HasVisibleMenu(app.ProcessId()); }, std::chrono::milliseconds{1000});
        }
    }
}

// Leaves point untouched when it returns false.
bool FindCloseBox(HWND window, POINT& point) {
    RECT frame{};
    ::GetWindowRect(window, &frame);
    POINT clientOrigin{0, 0};
    ::ClientToScreen(window, &clientOrigin);
    // Halfway between the frame's top and the client area's top: with 100 and 130, row 115 is
    // probed.
    const LONG captionMiddle = (frame.top + clientOrigin.y) / 2;
    for (LONG x = frame.right - 1; x > frame.left; --x) {
        const auto hit = SendBounded(window, WM_NCHITTEST, 0, MAKELPARAM(x, captionMiddle));
        if (hit && *hit == HTCLOSE) {
            point = POINT{x - 4, captionMiddle};  // a little inside its right edge
            return true;
        }
    }
    return false;
}

}  // namespace kestrava::e2e
