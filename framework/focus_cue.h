// The keyboard focus cue of the program's own controls, by the window's UI
// state: no focus rectangle until the keyboard is used in the window (the
// dialog manager then clears UISF_HIDEFOCUS), as the system's controls do.
#pragma once

#include <windows.h>

namespace kestrava {

// Whether the UI state of the window that `control` belongs to hides focus
// cues. The top-level window is asked: the system keeps its children in step
// with it.
bool FocusCuesHidden(HWND control);

// Whether `control` is to show its focus rectangle now: it has the focus and
// focus cues are not hidden.
bool ShowsFocusCue(HWND control);

// A dotted one-pixel rectangle just inside `rect`, in `colour`. Unlike
// DrawFocusRect it does not invert, so drawing it twice changes nothing.
void DrawFocusCue(HDC dc, const RECT& rect, COLORREF colour);

}  // namespace kestrava
