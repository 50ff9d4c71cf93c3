#include "app/shaded_dialog.h"

#include <algorithm>

#include "framework/gdi.h"

namespace kestrava {

ShadedDialog::ShadedDialog(UINT templateId, int shadeKind, std::initializer_list<int> transparentIds)
    : Dialog(templateId), m_ShadeKind(shadeKind), m_TransparentIds(transparentIds) {}

void ShadedDialog::OnPaint() {
    const PaintDC paint(m_hWnd);
    const RECT client = GetClientRect();
    PaintBackground(paint.Get(), client.right - client.left, client.bottom - client.top);
}

void ShadedDialog::PaintBackground(HDC dc, int width, int height) {
    m_Background.Paint(dc, m_ShadeKind, width, height);
}

HBRUSH ShadedDialog::OnCtlColor(HDC dc, HWND control, UINT ctlColorMessage) {
    const HBRUSH brush = Window::OnCtlColor(dc, control, ctlColorMessage);
    const int id = ::GetDlgCtrlID(control);
    if (std::find(m_TransparentIds.begin(), m_TransparentIds.end(), id) == m_TransparentIds.end()) {
        return brush;
    }
    ::SetBkMode(dc, TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

}  // namespace kestrava
