/*
 * Measures a button's text in the button's own font and changes the control's width to suit,
 * leaving its top left corner and height alone.
 */
#include "framework/fit_to_text.h"

#include <string>

#include "framework/dpi.h"
#include "framework/gdi.h"

namespace kestrava {

void FitCheckBoxToText(HWND button, int rightLimit) {
    const int length = ::GetWindowTextLengthA(button);
    if (button == nullptr || length <= 0) {
        return;
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    ::GetWindowTextA(button, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));

    RECT textRect{0, 0, 0, 0};
    {
        const WindowDC dc(button);
        if (dc.Get() == nullptr) {
            return;
        }
        const auto font = reinterpret_cast<HFONT>(::SendMessageA(button, WM_GETFONT, 0, 0));
        // A control that answers WM_GETFONT with null uses the system font. The guard then selects
        // nothing, and the context keeps its default, which is that same font.
        const SelectObjectGuard selection(dc.Get(), font);
        ::DrawTextA(dc.Get(), text.c_str(), length, &textRect, DT_CALCRECT | DT_SINGLELINE);
    }
    // The glyph, the gap after it, and a little room after the text.
    const int needed = ::GetSystemMetrics(SM_CXMENUCHECK) + ScaleToSystemDpi(6) + (textRect.right - textRect.left);

    RECT place{};
    ::GetWindowRect(button, &place);
    const HWND parent = ::GetParent(button);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    RECT client{};
    ::GetClientRect(parent, &client);
    const int right = rightLimit < client.right ? rightLimit : client.right;
    const int widest = right - place.left;
    // With place.left 20, rightLimit 200 and client.right 180, widest is 160: a need of 175 is cut
    // to 160, a need of 90 stays 90. A control starting at or past the limit gets no positive
    // width and is left as it is.
    const int newWidth = needed < widest ? needed : widest;
    if (newWidth > 0 && newWidth != place.right - place.left) {
        ::SetWindowPos(button, nullptr, 0, 0, newWidth, place.bottom - place.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace kestrava
