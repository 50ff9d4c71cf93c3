// Whether the window's status display still shows what it showed: compared
// by its pixels, with the pointer resting away from every control so that
// no hover picture is drawn.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/e2e/kestrava_app_driver.h"
#include "tests/e2e/screenshot.h"

namespace kestrava::e2e {

// A point on the dialog's bare background, away from every control.
POINT RestingPointOf(HWND dialog);

// The status display as the screen shows it now.
std::optional<PixelImage> CaptureStatusDisplay(const KestravaApp& app);

// Waits (bounded) until the status display is drawn as `before` again, as
// after a message box that covered it: a few pixels of difference at most.
::testing::AssertionResult StatusShownAsBefore(const KestravaApp& app, const PixelImage& before);

// Whether a tooltip window of the program is showing.
bool AnyTipShown(const KestravaApp& app);

// The tip that shows once the pointer rests on a control, read from the tip
// window itself; the pointer first rests where no tip shows. Empty when no
// tip came.
std::string TipShownOver(const KestravaApp& app, HWND control);

}  // namespace kestrava::e2e
