// The caption of a dialog of the program as a person uses it: its system
// menu opened with Alt+Space and an item chosen with the arrow keys, and
// its close box.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "tests/e2e/kestrava_app_driver.h"

namespace kestrava::e2e {

// Whether a menu of the process is on the screen.
bool HasVisibleMenu(DWORD processId);

// Opens the main dialog's system menu and chooses the item stepsUp items up
// from the top (1: the last item), until opened() says it took effect.
// Wine now and then drops the keys typed the moment the menu appears: a
// missing item fails every attempt, a lost key only one.
::testing::AssertionResult ChooseFromSystemMenu(KestravaApp& app, int stepsUp, const std::function<bool()>& opened);

// Where the caption's close box is: the point of the caption row, from the
// right, that the window itself calls HTCLOSE.
bool FindCloseBox(HWND window, POINT& point);

}  // namespace kestrava::e2e
