#include "tests/e2e/status_display.h"

#include "res/resource.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/remote_window.h"
#include "tests/e2e/user_input.h"

namespace kestrava::e2e {

POINT RestingPointOf(HWND dialog) {
    RECT client{};
    ::GetClientRect(dialog, &client);
    POINT point{4, client.bottom - 4};
    ::ClientToScreen(dialog, &point);
    return point;
}

std::optional<PixelImage> CaptureStatusDisplay(const KestravaApp& app) {
    return CaptureScreen(ScreenRectOf(app.Control(IDC_STATUS_BUTTON)));
}

::testing::AssertionResult StatusShownAsBefore(const KestravaApp& app, const PixelImage& before) {
    ::testing::AssertionResult same = ::testing::AssertionFailure() << "the status display could not be read";
    WaitUntil([&] {
        const std::optional<PixelImage> now = CaptureStatusDisplay(app);
        if (now) {
            const std::uint64_t distance = now->DistanceTo(before);
            const auto pixels = static_cast<std::uint64_t>(before.Width()) * before.Height();
            // The other status icon differs in most of its pixels.
            same = distance <= pixels * 3 * 4 ? ::testing::AssertionSuccess()
                                               : ::testing::AssertionFailure() << "the status display changed: distance "
                                                                               << distance << " over " << pixels
                                                                               << " pixels";
        }
        return static_cast<bool>(same);
    });
    return same;
}

bool AnyTipShown(const KestravaApp& app) {
    for (HWND window : TopLevelWindowsOf(app.ProcessId())) {
        if (ClassNameOf(window) == "tooltips_class32" && ::IsWindowVisible(window)) {
            return true;
        }
    }
    return false;
}

std::string TipShownOver(const KestravaApp& app, HWND control) {
    if (!MovePointerTo(RestingPointOf(app.Dialog())) || !WaitUntil([&] { return !AnyTipShown(app); }) ||
        !MovePointerTo(CentreOf(control))) {
        return {};
    }
    std::string tip;
    WaitUntil([&] {
        for (HWND window : TopLevelWindowsOf(app.ProcessId())) {
            if (ClassNameOf(window) == "tooltips_class32" && ::IsWindowVisible(window)) {
                tip = WindowText(window);
                if (!tip.empty()) {
                    return true;
                }
            }
        }
        return false;
    });
    return tip;
}

}  // namespace kestrava::e2e
