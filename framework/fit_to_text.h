// Dialog templates give a check box a fixed width in dialog units. At some
// scales the system's font and glyph grow faster than the units, and the
// end of the text is cut off; at others the place is wider than the text.
// A check box paints a plain face over its whole place, hiding whatever the
// dialog draws behind it: this sizes such a control to its text.
#pragma once

#include <windows.h>

namespace kestrava {

// Sizes the check box or radio button `button` to what it needs (glyph, gap,
// its text in its own font and room for the focus lines), wider or narrower
// than its place, but never past `rightLimit` (in its parent's client
// coordinates; the parent's client area is the outermost limit).
void FitCheckBoxToText(HWND button, int rightLimit);

}  // namespace kestrava
