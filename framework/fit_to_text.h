// Dialog templates give a check box a fixed width in dialog units. At some
// scales the system's font and glyph grow faster than the units, and the
// end of the text is cut off. This widens such a control to its text.
#pragma once

#include <windows.h>

namespace kestrava {

// Widens the check box or radio button `button` (glyph, gap and its text in
// its own font) where its text is wider than its place; never beyond its
// parent's client area. A control wide enough is left as it is.
void FitCheckBoxToText(HWND button);

}  // namespace kestrava
