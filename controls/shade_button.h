// CShadeButton: an owner-drawn button with a shaded face, an optional icon,
// hover tracking and a tooltip. Attached to a button of a dialog template, it
// reads its kind from the template's style: a push button, or a check box or
// radio button that keeps its own check state.
//
// The faces are ready-made palette bitmaps (BuildShadeBitmaps); a paint only
// copies them and composes the rest off screen, in a canvas kept while the
// button keeps its size, then puts the whole button on the screen with one
// BitBlt.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "framework/accessible.h"
#include "framework/gdi.h"
#include "framework/icon.h"
#include "framework/offscreen_canvas.h"
#include "framework/standard_controls.h"
#include "framework/tooltip.h"
#include "shade/palette_bitmap.h"

// Posted by a radio-kind shade button to the other controls of its dialog
// group when it becomes checked: wParam 0, lParam 0, answer 0.
constexpr UINT WM_SHADE_GROUP_UNCHECK = WM_USER + 0x100;

// What a shade button acts as, from its template style.
enum ShadeButtonKind : int {
    SHADE_BUTTON_PUSH = 0,
    SHADE_BUTTON_CHECKBOX = 2,
    SHADE_BUTTON_RADIO = 4,
};

class CShadeButton : public kestrava::Button {
public:
    CShadeButton();
    ~CShadeButton() override;

    // Loads the icons from the program's resources at their size for this
    // screen and places them for the button's current size. align BS_LEFT
    // puts the icon leftIndent pixels (given for 96 DPI) after the focus
    // margin with the caption beside it; anything else centres it with the
    // caption below. disabledId 0: the disabled state greys the normal icon;
    // disabledId equal to normalId: the normal icon in full colour, loaded
    // once; hoverId 0: hovering shows the normal icon. An unknown normalId leaves
    // the button without icons. Does not repaint.
    void SetIcon(WORD normalId, UINT align, WORD disabledId = 0, WORD hoverId = 0, int leftIndent = 0);

    // The caption's own font, its height given for 96 DPI; false when none
    // could be made (the caption then uses DEFAULT_GUI_FONT). Does not
    // repaint.
    bool SetTextFont(const char* faceName, LONG height, LONG weight, BYTE italic = FALSE, BYTE underline = FALSE);

    // Caption colours away from and under the pointer; returns the previous
    // normal colour. Does not repaint.
    COLORREF SetTextColors(COLORREF normal, COLORREF hover);

    // The tip, and the tip while checked (empty: the same tip). The texts are
    // held until the tip is first needed (the first mouse message over the
    // button): only then is the tooltip window made. Does not repaint.
    void SetToolTipText(const std::string& text, const std::string& checkedText = std::string());

    // (Re)builds the four faces and the two focus lines for the button's
    // current window size. Until the first call the button is drawn flat in
    // the face colour, without focus lines.
    void BuildShadeBitmaps();

    // Paints the whole button for one WM_DRAWITEM (reflected by the parent).
    virtual void DrawItem(const DRAWITEMSTRUCT& item);

    // Read-only views of the state, for the dialogs and the tests.
    ShadeButtonKind GetKind() const { return m_Kind; }
    bool IsChecked() const { return m_IsChecked; }
    bool IsHovering() const { return m_IsHovering; }
    bool IsMouseDown() const { return m_IsMouseDown; }
    bool IsPushLike() const { return m_IsPushLike; }
    bool IsFlat() const { return m_IsFlat; }
    BOOL GetDrawBorder() const { return m_DrawBorder; }
    UINT GetTextFormat() const { return m_TextFormat; }
    UINT GetIconAlign() const { return m_IconAlign; }
    const RECT& GetIconBox() const { return m_IconBox; }
    HICON GetNormalIcon() const { return m_hIconNormal.Get(); }
    // Loaded the first time it is asked for: a button that is never hovered
    // never needs it.
    HICON GetHoverIcon();
    HICON GetDisabledIcon() const { return m_DisabledIsNormal ? m_hIconNormal.Get() : m_hIconDisabled.Get(); }
    HFONT GetTextFont() const { return m_TextFont.Get(); }
    // The tooltip window; asking for it is a need, so a tip text that waits
    // for its window gets it now.
    const kestrava::ToolTipCtrl& GetToolTip() {
        EnsureToolTip();
        return m_ToolTip;
    }
    const CPaletteBitmap& GetShadeNormal() const { return m_ShadeNormal; }
    const CPaletteBitmap& GetShadeHover() const { return m_ShadeHover; }
    const CPaletteBitmap& GetFocusLineH() const { return m_FocusLineH; }
    const CPaletteBitmap& GetFocusLineV() const { return m_FocusLineV; }

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    BOOL OnEraseBkgnd(HDC dc) override;

    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonDblClk(UINT flags, POINT point);
    void OnKillFocus(HWND newFocus);
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags);
    LRESULT OnMouseLeave();
    LRESULT OnGroupUncheck();
    LRESULT OnSetCheck(WPARAM check);
    LRESULT OnGetCheck() const;

private:
    // Makes the tooltip window with the text to show, once a text was set.
    void EnsureToolTip();
    const std::string& ShownToolTipText() const;
    // Mouse messages only: the first one makes the tooltip window.
    void RelayToToolTip(UINT message, WPARAM wParam, LPARAM lParam);
    void ToggleByKind();
    void ReleaseIcons();
    HICON LoadIconResource(WORD id) const;
    void UncheckRestOfGroup() const;
    // What screen readers are told: a push button, check box or radio
    // button, its caption (or, without one, its tip) as name, its states.
    void Describe(kestrava::AccessibleInfo& info) const;

    kestrava::Font m_TextFont;
    std::unique_ptr<LOGFONTA> m_pFontDesc;
    std::string m_ToolTipText;
    std::string m_ToolTipTextChecked;
    bool m_IsChecked = false;
    bool m_IsPushLike = false;
    ShadeButtonKind m_Kind = SHADE_BUTTON_PUSH;
    CPaletteBitmap m_ShadeNormal;
    CPaletteBitmap m_ShadePressed;
    CPaletteBitmap m_ShadeDisabled;
    CPaletteBitmap m_ShadeHover;
    CPaletteBitmap m_FocusLineH;
    CPaletteBitmap m_FocusLineV;
    bool m_IsHovering = false;
    bool m_IsMouseDown = false;
    kestrava::ToolTipCtrl m_ToolTip;
    // A text was set and waits for the tooltip window.
    bool m_HasToolTipText = false;
    // 4 pixels at 96 DPI, scaled to the screen.
    short m_FocusRectMargin;
    COLORREF m_NormalTextColor;
    COLORREF m_HoverTextColor;
    BOOL m_DrawBorder = TRUE;
    kestrava::Icon m_hIconNormal;
    // Always the normal icon; never owns a handle of its own.
    HICON m_hIconPressed = nullptr;
    // Owned only when a separate hover icon was loaded; empty means "the
    // normal icon" (GetHoverIcon).
    kestrava::Icon m_hIconHover;
    // The hover icon's resource while it is not loaded yet; 0 once it is,
    // or when there is none.
    WORD m_HoverIconId = 0;
    kestrava::Icon m_hIconDisabled;
    // The disabled state shows the normal icon in full colour: one handle,
    // the resource loaded once.
    bool m_DisabledIsNormal = false;
    RECT m_IconBox{0, 0, 0, 0};
    UINT m_TextFormat = DT_CENTER;
    UINT m_IconAlign = BS_CENTER;
    bool m_IsFlat = false;

    // Where DrawItem composes the face: a memory context and bitmap made on
    // the first paint and again only when the button's size changes.
    kestrava::OffscreenCanvas m_FaceCanvas;
    // One line of a border, and the distance a pressed face moves: a pixel
    // at 96 DPI, scaled to the screen.
    int m_EdgeWidth;
};
