// Whether the window's status display still shows what it showed: compared
// by its pixels, with the pointer resting away from every control so that
// no hover picture is drawn, and by its tip.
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

// The status display as the screen shows it once it has been drawn again
// from the program's state: a picture still on the screen from before a
// pending repaint could show what the program no longer holds.
std::optional<PixelImage> CaptureStatusDisplay(const KestravaApp& app);

// Draws the status display again and compares it once with `before`: a few
// pixels of difference at most.
::testing::AssertionResult StatusShownAsBefore(const KestravaApp& app, const PixelImage& before);

// Waits (bounded) until the status display, drawn again each time, is as
// `before` once more after the pointer has left it: the hover look goes when
// the control is told of the leave, which Wine does from a timer, later than
// the tip goes. For a resting look taken before anything was changed; a
// comparison after a change stays StatusShownAsBefore, once.
::testing::AssertionResult StatusBackAtRest(const KestravaApp& app, const PixelImage& before);

// What the status tip adds while the Windows Update service is disabled.
inline constexpr char kServiceDisabledTip[] =
    "\r\nWhile the Windows Update service is disabled, the Microsoft Store and winget's store source cannot "
    "download apps; a pause or a deferral in Update settings holds updates back and keeps them working.";

// The tip that shows once the pointer rests on a control, read from the tip
// window itself; the pointer first rests where no tip shows, and rests there
// again afterwards, the tip gone (the control's hover look may not be yet).
// Empty when none showed or it stayed.
std::string TipShownOver(const KestravaApp& app, HWND control);

}  // namespace kestrava::e2e
