// CHyperLinkStatic: a text static of a dialog template that behaves as a
// link: underlined, a hand cursor, another colour under the pointer, an
// optional tooltip, and a click that either opens the address the program
// gave it or tells the parent which link was clicked.
#pragma once

#include <windows.h>

#include <string>

#include "framework/accessible.h"
#include "framework/gdi.h"
#include "framework/standard_controls.h"
#include "framework/tooltip.h"

// Sent (synchronously) by a link in notify mode to its parent on each click:
// wParam the link's control id, lParam 0. Receivers return 0.
constexpr UINT WM_LINK_CLICKED = WM_USER + 101;

class CHyperLinkStatic : public kestrava::Static {
public:
    // The id of the link's one tool in its tooltip.
    static constexpr UINT_PTR kToolId = 1001;

    CHyperLinkStatic();
    ~CHyperLinkStatic() override;

    // The address a click opens. Only ever what the program passes here; an
    // empty address opens nothing.
    void SetLinkUrl(const std::string& url);
    void SetLinkColor(COLORREF color);
    // Tip texts are accepted only after this.
    void EnableToolTip();
    void SetToolTipText(const char* text);
    // From now on a click sends WM_LINK_CLICKED to the parent instead of
    // opening the address.
    void SetNotifyParent();

    // Enter goes to the dialog (its default button) even while the link has
    // the focus; Space still opens the link.
    void LeaveEnterToDialog() { m_bEnterOpens = false; }

    // What a click does: notifies the parent or opens the address. Also run
    // by Enter and Space while the link has the focus.
    void Activate();

    // Read-only views of the state, for the dialogs and the tests.
    bool IsHovering() const { return m_bHover; }
    bool NotifiesParent() const { return m_bNotifyParent; }
    const std::string& GetLinkUrl() const { return m_Url; }
    COLORREF GetLinkColor() const { return m_LinkColor; }
    COLORREF GetHoverColor() const { return m_HoverColor; }
    HFONT GetUnderlineFont() const { return m_UnderlineFont.Get(); }
    // The tooltip window; asking for it is a need, so it is made now if it
    // was not yet (with the tip text held until then).
    const kestrava::ToolTipCtrl& GetToolTip() {
        EnsureToolTip();
        return m_ToolTip;
    }

protected:
    void PreSubclassWindow() override;
    bool PreTranslateMessage(MSG& message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    void OnMouseMove(UINT flags, POINT point);
    BOOL OnSetCursor(HWND window, UINT hitTest, UINT message);
    void OnClicked();
    HBRUSH CtlColor(HDC dc, UINT ctlColor);

private:
    // Hands the address to the shell; an empty one is not handed over.
    void OpenUrl(const std::string& url);
    void RedrawNow() const;
    // Redraws the parent's background under the link, then the link: a
    // transparent control cannot take back what it drew (the focus cue).
    void RedrawWithBackground() const;
    // A link is a tab stop while it has text to show.
    void UpdateTabStop() const;
    void DrawFocusCueIfShown() const;
    // The link's colour now: by the hover rule, or the system's hot-light
    // colour in high contrast.
    COLORREF TextColour() const;
    LRESULT OnGetDlgCode(const MSG* message);
    // What screen readers are told: a link, its text as name, "Jump".
    void Describe(kestrava::AccessibleInfo& info) const;
    // Makes the tooltip window with its one tool, once the link is bound.
    void EnsureToolTip();

    bool m_bNotifyParent = false;
    bool m_bEnterOpens = true;
    HCURSOR m_hLinkCursor = nullptr;  // the shared system hand cursor: not owned
    bool m_bToolTipEnabled = false;
    bool m_bHover = false;
    kestrava::Font m_UnderlineFont;
    kestrava::ToolTipCtrl m_ToolTip;
    // The tool's rectangle (the client area when the link was bound) and its
    // text, held until the tooltip window is made.
    RECT m_ToolRect{0, 0, 0, 0};
    std::string m_ToolTipText;
    std::string m_Url;
    COLORREF m_HoverColor;
    COLORREF m_LinkColor;
};
