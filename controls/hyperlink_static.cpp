#include "controls/hyperlink_static.h"

#include <oleacc.h>

#include "common/trace.h"
#include "framework/accessible.h"
#include "framework/focus_cue.h"
#include "framework/high_contrast.h"
#include "framework/shell_open.h"

namespace {

constexpr UINT kRedrawNow = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;

}  // namespace

CHyperLinkStatic::CHyperLinkStatic() : m_HoverColor(RGB(255, 0, 0)), m_LinkColor(RGB(20, 20, 20)) {}

CHyperLinkStatic::~CHyperLinkStatic() {
    // No message may reach the object while its members go.
    UnsubclassWindow();
}

void CHyperLinkStatic::SetLinkUrl(const std::string& url) {
    m_Url = url;
}

void CHyperLinkStatic::SetLinkColor(COLORREF color) {
    m_LinkColor = color;
}

void CHyperLinkStatic::EnableToolTip() {
    m_bToolTipEnabled = true;
}

void CHyperLinkStatic::SetToolTipText(const char* text) {
    if (!m_bToolTipEnabled) {
        return;
    }
    m_ToolTipText = text != nullptr ? text : "";
    m_ToolTip.UpdateTipText(m_hWnd, m_ToolTipText.c_str(), kToolId);
}

void CHyperLinkStatic::SetNotifyParent() {
    m_bNotifyParent = true;
}

void CHyperLinkStatic::PreSubclassWindow() {
    // Without SS_NOTIFY a static reports no clicks (and is transparent to
    // the mouse).
    ModifyStyle(0, SS_NOTIFY);
    UpdateTabStop();

    // A control without a font of its own draws with the system font:
    // underline that one.
    HFONT font = GetFont();
    if (font == nullptr) {
        font = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    }
    LOGFONTA description{};
    if (font != nullptr && ::GetObjectA(font, sizeof description, &description) != 0) {
        description.lfUnderline = TRUE;
        m_UnderlineFont.Reset(::CreateFontIndirectA(&description));
        if (m_UnderlineFont) {
            SetFont(m_UnderlineFont.Get(), TRUE);
        }
    }

    kestrava::Static::PreSubclassWindow();

    m_hLinkCursor = ::LoadCursor(nullptr, IDC_HAND);
    SendMessage(STM_SETIMAGE, IMAGE_CURSOR, reinterpret_cast<LPARAM>(m_hLinkCursor));

    // The tooltip window is a top-level window of its own, costly to make at
    // start-up for a tip that may never show: it is made on first need, with
    // the tool as it is now.
    m_ToolRect = GetClientRect();
}

void CHyperLinkStatic::EnsureToolTip() {
    if (m_ToolTip || m_hWnd == nullptr) {
        return;
    }
    if (m_ToolTip.Create(m_hWnd, TTS_ALWAYSTIP)) {
        m_ToolTip.AddTool(m_hWnd, m_ToolTipText.c_str(), &m_ToolRect, kToolId);
        ::ShowWindow(m_ToolTip.Get(), SW_HIDE);
    }
}

bool CHyperLinkStatic::PreTranslateMessage(MSG& message) {
    // Only a link whose tip was enabled can ever show one; the first mouse
    // message over it makes the window, which then sees that message too.
    if (m_bToolTipEnabled && message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST) {
        EnsureToolTip();
    }
    m_ToolTip.RelayEvent(message);
    return kestrava::Static::PreTranslateMessage(message);
}

LRESULT CHyperLinkStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam),
                    POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    case WM_SETCURSOR:
        return OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
    case WM_GETDLGCODE:
        return OnGetDlgCode(reinterpret_cast<const MSG*>(lParam));
    case WM_KEYDOWN:
        // Once per press: auto-repeat (bit 30, the key was already down)
        // opens nothing more.
        if (((wParam == VK_RETURN && m_bEnterOpens) || wParam == VK_SPACE) && (lParam & (1L << 30)) == 0) {
            Activate();
            return 0;
        }
        return Default();
    case WM_PAINT:
        Default();
        DrawFocusCueIfShown();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE: {
        const LRESULT result = Default();
        RedrawWithBackground();
        return result;
    }
    case WM_SETTEXT: {
        const LRESULT result = Default();
        UpdateTabStop();
        return result;
    }
    case WM_GETOBJECT:
        if (const LRESULT answer = kestrava::AnswerGetObject(m_hWnd, wParam, lParam)) {
            return answer;
        }
        return Default();
    case kestrava::WM_ACCESSIBLE_DESCRIBE:
        Describe(*reinterpret_cast<kestrava::AccessibleInfo*>(lParam));
        return 1;
    case kestrava::WM_ACCESSIBLE_DO_DEFAULT:
        Activate();
        return 0;
    default:
        return kestrava::Static::WindowProc(message, wParam, lParam);
    }
}

bool CHyperLinkStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM /*lParam*/, LRESULT& result) {
    if (message == WM_COMMAND && HIWORD(wParam) == STN_CLICKED) {
        // Consumed: the parent does not see the click as a command.
        OnClicked();
        result = 0;
        return true;
    }
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        result = reinterpret_cast<LRESULT>(CtlColor(reinterpret_cast<HDC>(wParam), message));
        return true;
    }
    return false;
}

BOOL CHyperLinkStatic::OnSetCursor(HWND /*window*/, UINT /*hitTest*/, UINT /*message*/) {
    ::SetCursor(m_hLinkCursor);
    return TRUE;
}

void CHyperLinkStatic::RedrawNow() const {
    ::RedrawWindow(m_hWnd, nullptr, nullptr, kRedrawNow);
}

void CHyperLinkStatic::OnMouseMove(UINT /*flags*/, POINT point) {
    Default();
    if (!m_bHover) {
        m_bHover = true;
        RedrawNow();
        // Holding the capture, the link sees the pointer leave.
        ::SetCapture(m_hWnd);
        return;
    }
    const RECT client = GetClientRect();
    if (!::PtInRect(&client, point)) {
        m_bHover = false;
        ::ReleaseCapture();
        RedrawNow();
    }
}

COLORREF CHyperLinkStatic::TextColour() const {
    if (kestrava::IsHighContrast()) {
        return ::GetSysColor(COLOR_HOTLIGHT);
    }
    return m_bHover ? m_HoverColor : m_LinkColor;
}

HBRUSH CHyperLinkStatic::CtlColor(HDC dc, UINT /*ctlColor*/) {
    ::SetTextColor(dc, TextColour());
    if (kestrava::IsHighContrast()) {
        // On the plain face colour, not on whatever lies behind (the banner).
        ::SetBkMode(dc, OPAQUE);
        ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
        return ::GetSysColorBrush(COLOR_BTNFACE);
    }
    ::SetBkMode(dc, TRANSPARENT);
    // The parent's shaded background shows through.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

LRESULT CHyperLinkStatic::OnGetDlgCode(const MSG* message) {
    LRESULT code = Default();
    // Enter opens the link instead of pressing the default button.
    if (m_bEnterOpens && message != nullptr && (message->message == WM_KEYDOWN || message->message == WM_CHAR) &&
        message->wParam == VK_RETURN) {
        code |= DLGC_WANTMESSAGE;
    }
    return code;
}

void CHyperLinkStatic::Describe(kestrava::AccessibleInfo& info) const {
    info.name = GetWindowText();
    info.role = ROLE_SYSTEM_LINK;
    info.state = STATE_SYSTEM_LINKED;
    if (!::IsWindowVisible(m_hWnd)) {
        info.state |= STATE_SYSTEM_INVISIBLE;
    }
    if (GetStyle() & WS_TABSTOP) {
        info.state |= STATE_SYSTEM_FOCUSABLE;
    }
    if (::GetFocus() == m_hWnd) {
        info.state |= STATE_SYSTEM_FOCUSED;
    }
    if (m_bHover) {
        info.state |= STATE_SYSTEM_HOTTRACKED;
    }
    info.defaultAction = "Jump";
}

void CHyperLinkStatic::UpdateTabStop() const {
    const bool hasText = ::GetWindowTextLengthA(m_hWnd) > 0;
    if (hasText != ((GetStyle() & WS_TABSTOP) != 0)) {
        ModifyStyle(hasText ? 0 : WS_TABSTOP, hasText ? WS_TABSTOP : 0);
    }
}

void CHyperLinkStatic::DrawFocusCueIfShown() const {
    if (!kestrava::ShowsFocusCue(m_hWnd)) {
        return;
    }
    const kestrava::WindowDC dc(m_hWnd);
    if (dc.Get() != nullptr) {
        kestrava::DrawFocusCue(dc.Get(), GetClientRect(), TextColour());
    }
}

void CHyperLinkStatic::RedrawWithBackground() const {
    const HWND parent = GetParent();
    if (parent == nullptr) {
        RedrawNow();
        return;
    }
    RECT area = GetWindowRect();
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
    ::RedrawWindow(parent, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CHyperLinkStatic::OnClicked() {
    Activate();
}

void CHyperLinkStatic::Activate() {
    if (m_bNotifyParent) {
        ::SendMessageA(GetParent(), WM_LINK_CLICKED, static_cast<WPARAM>(GetDlgCtrlID()), 0);
    } else {
        OpenUrl(m_Url);
    }
    Invalidate(TRUE);
}

void CHyperLinkStatic::OpenUrl(const std::string& url) {
    static const char kName[] = "CHyperLinkStatic::OpenUrl";
    if (url.empty()) {
        // The shell would open something of its own choosing (the working
        // folder) for an empty name.
        KTRACE("%s - No address to open", kName);
    } else {
        // As the signed-in user, not with this (elevated) process's token.
        kestrava::OpenAddressAsUser(::GetAncestor(m_hWnd, GA_ROOT), url.c_str(), SW_SHOWMINIMIZED);
    }
    // A click ends with the link still hovered: it watches for the pointer
    // to leave. Opened by the keyboard, it has no pointer to watch.
    if (m_bHover) {
        ::SetCapture(m_hWnd);
    }
}
