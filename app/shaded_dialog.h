// The program's dialogs stand on a generated, grainy shaded background: a
// dialog names its template, its pattern and the labels whose text is drawn
// straight onto that background, and this base paints and colours them.
#pragma once

#include <initializer_list>
#include <vector>

#include "app/shade_background_paint.h"
#include "framework/dialog.h"

namespace kestrava {

// The shade buttons' captions on these dialogs: black, red under the pointer.
inline constexpr COLORREF kShadeButtonTextColor = RGB(0, 0, 0);
inline constexpr COLORREF kShadeButtonHoverTextColor = RGB(255, 0, 0);

class ShadedDialog : public Dialog {
protected:
    // templateId: the dialog resource; shadeKind: the background pattern;
    // transparentIds: the labels shown without a background box of their own.
    ShadedDialog(UINT templateId, int shadeKind, std::initializer_list<int> transparentIds);

    // Paints the background over the whole client area.
    void OnPaint() override;
    // Links answer for their own colours first (reflection); then the
    // listed labels get a transparent background.
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColorMessage) override;

    // One paint of the background into a paint context: the pattern at
    // width x height, new grain every time; in high contrast the plain
    // face colour.
    void PaintBackground(HDC dc, int width, int height);

    // A changed colour scheme or high contrast setting repaints the whole
    // window at once.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Sets the text of one of the transparent labels: the background under
    // it is drawn again first, since such a label cannot take back what it
    // drew before.
    void SetLabelText(int id, const char* text);

    int ShadeKind() const { return m_ShadeKind; }

    // The generated window background, kept from paint to paint.
    ShadeBackgroundPaint m_Background;

private:
    int m_ShadeKind;
    std::vector<int> m_TransparentIds;
};

}  // namespace kestrava
