/*
 * Decides from the focus and the top-level window's UI state whether a control shows its focus
 * rectangle, and paints that rectangle.
 */
#include "framework/focus_cue.h"

#include "framework/gdi.h"

namespace kestrava {

bool FocusCuesHidden(HWND control) {
    const HWND root = ::GetAncestor(control, GA_ROOT);
    const LRESULT state = ::SendMessageW(root != nullptr ? root : control, WM_QUERYUISTATE, 0, 0);
    return (state & UISF_HIDEFOCUS) != 0;
}

bool ShowsFocusCue(HWND control) {
    return control != nullptr && ::GetFocus() == control && !FocusCuesHidden(control);
}

void DrawFocusCue(HDC dc, const RECT& rect, COLORREF colour) {
    if (rect.right - rect.left < 2 || rect.bottom - rect.top < 2) {
        return;
    }
    const LOGBRUSH line{BS_SOLID, colour, 0};
    // PS_ALTERNATE sets every other pixel; only cosmetic pens accept it, and their width must be
    // 1.
    const GdiObject<HPEN> pen(::ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &line, 0, nullptr));
    if (!pen) {
        return;
    }
    const SelectObjectGuard penSelection(dc, pen.Get());
    // Rectangle also fills with the current brush; the null brush keeps what is already painted
    // inside.
    const SelectObjectGuard brushSelection(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
}

}  // namespace kestrava
