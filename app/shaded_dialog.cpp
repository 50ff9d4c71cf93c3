/*
 * Paints a dialog's background and lets the listed labels show it through. Those labels get a null
 * brush, so they erase nothing themselves. A change of their text or of the system colours
 * therefore invalidates the dialog's own area together with its children.
 */
#include "app/shaded_dialog.h"

#include <algorithm>

#include "framework/gdi.h"
#include "framework/high_contrast.h"

namespace kestrava {

ShadedDialog::ShadedDialog(UINT templateId, int shadeKind, std::initializer_list<int> transparentIds)
    : Dialog(templateId), m_ShadeKind(shadeKind), m_TransparentIds(transparentIds) {}

void ShadedDialog::OnPaint() {
    const PaintDC paint(m_hWnd);
    const RECT client = GetClientRect();
    PaintBackground(paint.Get(), client.right - client.left, client.bottom - client.top);
}

void ShadedDialog::PaintBackground(HDC dc, int width, int height) {
    if (IsHighContrast()) {
        const RECT area{0, 0, width, height};
        ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    m_Background.Paint(dc, m_ShadeKind, width, height);
}

LRESULT ShadedDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTINGCHANGE || message == WM_SYSCOLORCHANGE) {
        // The base handles the message first; the redraw after it only marks the window, and the
        // painting comes with a later WM_PAINT.
        const LRESULT result = Dialog::WindowProc(message, wParam, lParam);
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return result;
    }
    return Dialog::WindowProc(message, wParam, lParam);
}

void ShadedDialog::SetLabelText(int id, const char* text) {
    const HWND label = ::GetDlgItem(m_hWnd, id);
    ::SetWindowTextA(label, text);
    // GetWindowRect answers in screen coordinates; mapping both corners gives the client
    // coordinates RedrawWindow needs.
    RECT place{};
    ::GetWindowRect(label, &place);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    ::RedrawWindow(m_hWnd, &place, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

HBRUSH ShadedDialog::OnCtlColor(HDC dc, HWND control, UINT ctlColorMessage) {
    // Called for the listed labels too, so a text colour it sets in dc stays; only background mode
    // and brush are replaced below.
    const HBRUSH brush = Window::OnCtlColor(dc, control, ctlColorMessage);
    const int id = ::GetDlgCtrlID(control);
    if (std::find(m_TransparentIds.begin(), m_TransparentIds.end(), id) == m_TransparentIds.end()) {
        return brush;
    }
    ::SetBkMode(dc, TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

}  // namespace kestrava
