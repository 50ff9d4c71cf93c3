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

namespace {

bool AnyTipShown(const KestravaApp& app) {
    for (HWND window : TopLevelWindowsOf(app.ProcessId())) {
        if (ClassNameOf(window) == "tooltips_class32" && ::IsWindowVisible(window)) {
            return true;
        }
    }
    return false;
}

// Invalidates the control and has it painted now (RDW_UPDATENOW); the wait
// for an empty update region and for the dialog's thread to answer covers a
// system that delivers that paint to another thread later.
bool RepaintNow(const KestravaApp& app, HWND control) {
    if (!::RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW)) {
        return false;
    }
    return WaitUntil([&] { return !::GetUpdateRect(control, nullptr, FALSE); }) && app.Settle();
}

}  // namespace

std::optional<PixelImage> CaptureStatusDisplay(const KestravaApp& app) {
    const HWND status = app.Control(IDC_STATUS_BUTTON);
    if (!RepaintNow(app, status)) {
        return std::nullopt;
    }
    return CaptureScreen(ScreenRectOf(status));
}

::testing::AssertionResult StatusShownAsBefore(const KestravaApp& app, const PixelImage& before) {
    const std::optional<PixelImage> now = CaptureStatusDisplay(app);
    if (!now) {
        return ::testing::AssertionFailure() << "the status display could not be drawn again and read";
    }
    const std::uint64_t distance = now->DistanceTo(before);
    const auto pixels = static_cast<std::uint64_t>(before.Width()) * before.Height();
    // The other status icon differs in most of its pixels.
    if (distance > pixels * 3 * 4) {
        return ::testing::AssertionFailure() << "the status display changed: distance " << distance << " over "
                                             << pixels << " pixels";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult StatusBackAtRest(const KestravaApp& app, const PixelImage& before) {
    ::testing::AssertionResult last = ::testing::AssertionFailure();
    if (WaitUntil([&] { return static_cast<bool>(last = StatusShownAsBefore(app, before)); })) {
        return ::testing::AssertionSuccess();
    }
    return last << " (the pointer had left it)";
}

std::string TipShownOver(const KestravaApp& app, HWND control) {
    const POINT rest = RestingPointOf(app.Dialog());
    if (!MovePointerTo(rest) || !WaitUntil([&] { return !AnyTipShown(app); }) ||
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
    // Back at rest, the tip gone. The control's hover look can outlast the
    // tip (Wine tells it of the leave from a timer): a caller that compares
    // the look next waits for it with StatusBackAtRest.
    if (!MovePointerTo(rest) || !WaitUntil([&] { return !AnyTipShown(app); }) || !app.Settle()) {
        return {};
    }
    return tip;
}

}  // namespace kestrava::e2e
