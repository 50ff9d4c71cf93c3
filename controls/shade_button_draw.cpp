// CShadeButton's painting: the whole face composed in a memory bitmap and
// put on the screen with one BitBlt. The memory context and bitmap are the
// button's canvas (m_FaceCanvas), kept while the button keeps its size.
#include <string>

#include "controls/shade_button.h"
#include "framework/dpi.h"
#include "framework/focus_cue.h"
#include "framework/high_contrast.h"

namespace {

void FillSolidRect(HDC dc, const RECT& rect, COLORREF colour) {
    ::SetBkColor(dc, colour);
    ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

void FillSolidRect(HDC dc, int x, int y, int cx, int cy, COLORREF colour) {
    const RECT rect{x, y, x + cx, y + cy};
    FillSolidRect(dc, rect, colour);
}

// A one-pixel frame: topLeft on the top and left sides, bottomRight on the
// bottom and right sides.
void Draw3dRectLine(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight) {
    const int x = rect.left;
    const int y = rect.top;
    const int cx = rect.right - rect.left;
    const int cy = rect.bottom - rect.top;
    FillSolidRect(dc, x, y, cx - 1, 1, topLeft);
    FillSolidRect(dc, x, y, 1, cy - 1, topLeft);
    FillSolidRect(dc, x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(dc, x, y + cy - 1, cx, 1, bottomRight);
}

// The same frame `width` pixels wide.
void Draw3dRect(HDC dc, RECT rect, COLORREF topLeft, COLORREF bottomRight, int width) {
    for (int line = 0; line < width; ++line) {
        Draw3dRectLine(dc, rect, topLeft, bottomRight);
        ::InflateRect(&rect, -1, -1);
    }
}

// DrawEdge with each of its two lines `width` pixels wide; one pixel is the
// system's own edge.
void DrawEdge(HDC dc, const RECT& rect, UINT edge, int width) {
    if (width <= 1) {
        RECT edgeRect = rect;
        ::DrawEdge(dc, &edgeRect, edge, BF_RECT);
        return;
    }
    const bool raised = edge == EDGE_RAISED;
    const int outerTopLeft = raised ? COLOR_3DLIGHT : COLOR_3DSHADOW;
    const int outerBottomRight = raised ? COLOR_3DDKSHADOW : COLOR_3DHILIGHT;
    const int innerTopLeft = raised ? COLOR_3DHILIGHT : COLOR_3DDKSHADOW;
    const int innerBottomRight = raised ? COLOR_3DSHADOW : COLOR_3DLIGHT;
    Draw3dRect(dc, rect, ::GetSysColor(outerTopLeft), ::GetSysColor(outerBottomRight), width);
    RECT inner = rect;
    ::InflateRect(&inner, -width, -width);
    Draw3dRect(dc, inner, ::GetSysColor(innerTopLeft), ::GetSysColor(innerBottomRight), width);
}

void DrawIcon(HDC dc, HICON icon, const RECT& box, int dx, int dy, UINT flags) {
    if (icon == nullptr) {
        return;
    }
    ::DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, box.left + dx, box.top + dy,
                 box.right - box.left, box.bottom - box.top, flags);
}

}  // namespace

void CShadeButton::DrawItem(const DRAWITEMSTRUCT& item) {
    // While a press holds the capture, the pushed state follows the pointer;
    // correcting it repaints the button, so this paint is not needed.
    POINT cursor{};
    if (m_IsMouseDown && ::GetCapture() == m_hWnd && ::GetCursorPos(&cursor)) {
        const bool over = ::WindowFromPoint(cursor) == m_hWnd;
        const bool pushed = (SendMessage(BM_GETSTATE) & BST_PUSHED) != 0;
        if (over && !pushed) {
            SendMessage(BM_SETSTATE, 1);
            return;
        }
        if (!over && pushed) {
            SendMessage(BM_SETSTATE, 0);
            return;
        }
    }

    RECT rect = item.rcItem;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int margin = m_FocusRectMargin;
    const int edge = m_EdgeWidth;
    const int textInset = margin + kestrava::ScaleToSystemDpi(2);
    RECT textRect{rect.left + textInset, rect.top, rect.right - textInset, rect.bottom};

    // The face is composed in the button's own canvas, made once per size.
    const HDC dc = m_FaceCanvas.FitCompatible(item.hDC, width, height);
    if (dc == nullptr) {
        return;
    }

    const std::string caption = GetWindowText();
    ::SetBkMode(dc, TRANSPARENT);
    // The font the dialog gives the control plays no part.
    const HGDIOBJ font = m_TextFont ? static_cast<HGDIOBJ>(m_TextFont.Get()) : ::GetStockObject(DEFAULT_GUI_FONT);
    kestrava::SelectObjectGuard fontSelection(dc, font);

    if (m_hIconNormal) {
        if (m_IconAlign == BS_LEFT) {
            textRect.left += m_IconBox.right - m_IconBox.left;
        } else {
            // The caption goes below the icon.
            textRect.top += m_IconBox.bottom;
            textRect.bottom -= margin + edge;
        }
    }

    // High contrast: the plain face colour and the system's text colour, as
    // a system button draws.
    const bool plain = kestrava::IsHighContrast();
    const UINT state = item.itemState;
    if (state & ODS_DISABLED) {
        if (!plain && m_ShadeDisabled.IsValid()) {
            m_ShadeDisabled.Draw(dc, 0, 0);
        } else {
            FillSolidRect(dc, rect, ::GetSysColor(COLOR_BTNFACE));
        }
        if (const HICON disabled = GetDisabledIcon()) {
            DrawIcon(dc, disabled, m_IconBox, 0, 0, DST_ICON);
        } else {
            DrawIcon(dc, m_hIconNormal.Get(), m_IconBox, 0, 0, DST_ICON | DSS_DISABLED);
        }
        if (m_DrawBorder && !m_IsFlat) {
            DrawEdge(dc, rect, EDGE_RAISED, edge);
        }
        // Embossed: highlight first, then grey text one pixel up and left.
        ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        ::DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &textRect, m_TextFormat);
        ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
        ::OffsetRect(&textRect, -edge, -edge);
    } else {
        if ((state & ODS_SELECTED) || m_IsChecked) {
            const int offset = m_DrawBorder ? edge : 0;
            if (!plain && m_ShadePressed.IsValid()) {
                m_ShadePressed.Draw(dc, offset, offset);
            } else {
                FillSolidRect(dc, rect, ::GetSysColor(COLOR_BTNFACE));
            }
            const int shift = m_IsPushLike ? edge : 0;
            DrawIcon(dc, m_hIconPressed, m_IconBox, shift, shift, DST_ICON);
            ::OffsetRect(&textRect, shift, shift);
            if (m_DrawBorder) {
                if (m_IsFlat) {
                    Draw3dRect(dc, rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT), edge);
                } else {
                    DrawEdge(dc, rect, EDGE_SUNKEN, edge);
                }
            }
        } else {
            if (plain || !m_ShadeNormal.IsValid()) {
                FillSolidRect(dc, rect, ::GetSysColor(COLOR_BTNFACE));
            } else if (m_IsHovering && m_ShadeHover.IsValid()) {
                m_ShadeHover.Draw(dc, 0, 0);
            } else {
                m_ShadeNormal.Draw(dc, 0, 0);
            }
            DrawIcon(dc, m_IsHovering ? GetHoverIcon() : m_hIconNormal.Get(), m_IconBox, 0, 0, DST_ICON);
            if (m_DrawBorder && (m_IsHovering || !m_IsFlat)) {
                if (state & ODS_DEFAULT) {
                    DrawEdge(dc, rect, EDGE_SUNKEN, edge);
                    ::InflateRect(&rect, -edge, -edge);
                    DrawEdge(dc, rect, EDGE_RAISED, edge);
                } else if (m_IsFlat) {
                    Draw3dRect(dc, rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW), edge);
                } else {
                    DrawEdge(dc, rect, EDGE_RAISED, edge);
                }
            }
        }

        // No focus rectangle until the keyboard is used in the window.
        const bool focusCue =
            (state & ODS_FOCUS) && (state & ODS_NOFOCUSRECT) == 0 && !kestrava::FocusCuesHidden(m_hWnd);
        if (focusCue && margin > 0 && plain) {
            RECT focus = rect;
            ::InflateRect(&focus, -margin, -margin);
            kestrava::DrawFocusCue(dc, focus, ::GetSysColor(COLOR_BTNTEXT));
        } else if (focusCue && margin > 0) {
            RECT focus = rect;
            ::InflateRect(&focus, -margin, -margin);
            m_FocusLineH.Draw(dc, focus.left + 1, focus.top);
            m_FocusLineH.Draw(dc, focus.left + 1, focus.bottom);
            m_FocusLineV.Draw(dc, focus.left, focus.top + 1);
            m_FocusLineV.Draw(dc, focus.right, focus.top + 1);
        }
        ::SetTextColor(dc, plain ? ::GetSysColor(COLOR_BTNTEXT)
                                 : (m_IsHovering ? m_HoverTextColor : m_NormalTextColor));
    }

    ::DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &textRect, m_TextFormat);
    ::BitBlt(item.hDC, 0, 0, width, height, dc, 0, 0, SRCCOPY);
}
