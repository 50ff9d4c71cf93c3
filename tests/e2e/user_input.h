// The mouse and the keyboard as a person uses them: real input events
// through SendInput, so the window system hit-tests, captures, focuses and
// routes them as it would for a hand on the mouse (hover tracking, tooltips,
// pressed buttons, caption buttons, the system menu all react as they do for
// a user).
#pragma once

#include <windows.h>

#include <initializer_list>

namespace kestrava::e2e {

bool MovePointerTo(POINT screenPoint);
bool PressLeftButton();
bool ReleaseLeftButton();
// Moves there, then presses and releases the left button.
bool ClickAt(POINT screenPoint);

// Presses and releases keys in order, then releases them in reverse order
// (a chord such as Alt+Space); a single key is a plain key press.
bool PressKeys(std::initializer_list<WORD> virtualKeys);

// The centre of a window on the screen.
POINT CentreOf(HWND hwnd);

}  // namespace kestrava::e2e
