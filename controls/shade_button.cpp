#include "controls/shade_button.h"

#include <commctrl.h>
#include <oleacc.h>

#include <cstring>
#include <new>
#include <utility>

#include "common/trace.h"
#include "framework/accessible.h"
#include "framework/application.h"
#include "framework/dpi.h"
#include "shade/shade_patterns.h"

namespace {

constexpr int kMaxTipWidth = 300;

POINT PointOf(LPARAM lParam) {
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

LPARAM LParamOf(POINT point) {
    return MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
}

}  // namespace

CShadeButton::CShadeButton()
    : m_FocusRectMargin(static_cast<short>(kestrava::ScaleToSystemDpi(4))),
      m_NormalTextColor(::GetSysColor(COLOR_BTNTEXT)),
      // Left open until SetTextColors; the button text colour keeps the
      // caption readable if a button is hovered before that.
      m_HoverTextColor(::GetSysColor(COLOR_BTNTEXT)),
      m_EdgeWidth(kestrava::ScaleToSystemDpi(1)) {}

CShadeButton::~CShadeButton() {
    // No message may reach the object while its members go.
    UnsubclassWindow();
    ReleaseIcons();
}

void CShadeButton::PreSubclassWindow() {
    const DWORD style = GetStyle();
    m_IsFlat = (style & BS_FLAT) != 0;
    m_IsPushLike = (style & BS_PUSHLIKE) != 0;

    switch (style & (BS_LEFT | BS_RIGHT | BS_CENTER)) {
    case BS_LEFT:
        m_TextFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
        break;
    case BS_RIGHT:
        m_TextFormat = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
        break;
    default:
        m_TextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        break;
    }

    const DWORD type = style & 0xFFFF;
    if ((type & 3) == 3) {
        m_Kind = SHADE_BUTTON_CHECKBOX;
    } else if ((type & 9) == 9) {
        m_Kind = SHADE_BUTTON_RADIO;
    } else {
        m_Kind = SHADE_BUTTON_PUSH;
        m_IsPushLike = true;
    }
    if (!m_IsPushLike) {
        m_DrawBorder = FALSE;
    }

    kestrava::Button::PreSubclassWindow();
    // The type bits are replaced, not ORed: OR would turn BS_RADIOBUTTON,
    // BS_3STATE and BS_AUTO3STATE into 0xF, a type that is not owner-drawn.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

HICON CShadeButton::LoadIconResource(WORD id) const {
    // At the size it is drawn at on this screen: the image of that size (or
    // the nearest) from the resource, never a small one stretched.
    return kestrava::LoadIconForScreen(kestrava::Application::ResourceInstance(), id);
}

void CShadeButton::ReleaseIcons() {
    m_hIconPressed = nullptr;
    m_hIconHover.Reset();
    m_HoverIconId = 0;
    m_hIconDisabled.Reset();
    m_DisabledIsNormal = false;
    m_hIconNormal.Reset();
}

void CShadeButton::SetIcon(WORD normalId, UINT align, WORD disabledId, WORD hoverId, int leftIndent) {
    static const char kName[] = "CShadeButton::SetIcon";
    ReleaseIcons();

    m_hIconNormal.Reset(LoadIconResource(normalId));
    if (!m_hIconNormal) {
        return;
    }

    ICONINFO info{};
    int hotX = 0;
    int hotY = 0;
    if (::GetIconInfo(m_hIconNormal.Get(), &info)) {
        // The hot spot of an icon is its centre.
        hotX = static_cast<int>(info.xHotspot);
        hotY = static_cast<int>(info.yHotspot);
    }
    kestrava::Bitmap colour(info.hbmColor);
    kestrava::Bitmap mask(info.hbmMask);
    m_IconBox = RECT{0, 0, 2 * hotX, 2 * hotY};
    // Twice the hot spot is the icon's size only when that is even: an
    // image of odd size (e.g. 39 pixels, 26 at 150 %) takes its own size.
    BITMAP image{};
    if (colour && ::GetObjectA(colour.Get(), sizeof image, &image) == sizeof image) {
        m_IconBox = RECT{0, 0, image.bmWidth, image.bmHeight};
    }

    const RECT window = GetWindowRect();
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    KTRACE("%s : button width = %d, height = %d", kName, width, height);
    KTRACE("%s : m_FocusRectMargin=%d, iconbox size, width= %d, height = %d", kName, m_FocusRectMargin,
           static_cast<int>(m_IconBox.right - m_IconBox.left), static_cast<int>(m_IconBox.bottom - m_IconBox.top));

    int dy = height / 2 - hotY;
    if (dy < 0) dy = 0;
    int dx = 0;
    if (align == BS_LEFT) {
        m_IconAlign = BS_LEFT;
        dx = m_FocusRectMargin + kestrava::ScaleToSystemDpi(leftIndent);
    } else {
        m_IconAlign = BS_CENTER;
        dx = width / 2 - hotX;
        if (dx < 0) dx = 0;
    }
    ::OffsetRect(&m_IconBox, dx, dy);
    // The bitmaps GetIconInfo made go here (colour first, then the mask).
    colour.Reset();
    mask.Reset();

    m_hIconPressed = m_hIconNormal.Get();
    m_HoverIconId = hoverId;
    if (disabledId == normalId) {
        m_DisabledIsNormal = true;
    } else if (disabledId != 0) {
        m_hIconDisabled.Reset(LoadIconResource(disabledId));
    }
}

HICON CShadeButton::GetHoverIcon() {
    if (m_HoverIconId != 0) {
        m_hIconHover.Reset(LoadIconResource(m_HoverIconId));
        m_HoverIconId = 0;
    }
    return m_hIconHover ? m_hIconHover.Get() : m_hIconNormal.Get();
}

bool CShadeButton::SetTextFont(const char* faceName, LONG height, LONG weight, BYTE italic, BYTE underline) {
    if (!m_pFontDesc) {
        m_pFontDesc.reset(new (std::nothrow) LOGFONTA{});
        if (!m_pFontDesc) {
            return false;
        }
    }
    LOGFONTA& desc = *m_pFontDesc;
    std::memset(desc.lfFaceName, 0, sizeof desc.lfFaceName);
    if (faceName != nullptr) {
        std::strncpy(desc.lfFaceName, faceName, sizeof desc.lfFaceName - 1);
    }
    // The height is given for 96 DPI, like every length of the button.
    desc.lfHeight = kestrava::ScaleToSystemDpi(height);
    desc.lfWeight = weight;
    desc.lfItalic = italic;
    desc.lfUnderline = underline;

    m_TextFont.Reset();
    m_TextFont.Reset(::CreateFontIndirectA(&desc));
    return static_cast<bool>(m_TextFont);
}

COLORREF CShadeButton::SetTextColors(COLORREF normal, COLORREF hover) {
    const COLORREF previous = m_NormalTextColor;
    m_NormalTextColor = normal;
    m_HoverTextColor = hover;
    return previous;
}

void CShadeButton::BuildShadeBitmaps() {
    const RECT window = GetWindowRect();
    // The look builder works on a set of six; lend it ours, so that a build
    // that stops early leaves the later ones as they were.
    ShadeLooks looks;
    looks.normal = std::move(m_ShadeNormal);
    looks.pressed = std::move(m_ShadePressed);
    looks.disabled = std::move(m_ShadeDisabled);
    looks.hover = std::move(m_ShadeHover);
    looks.focusLineH = std::move(m_FocusLineH);
    looks.focusLineV = std::move(m_FocusLineV);
    BuildShadeLooks(looks, window.right - window.left, window.bottom - window.top, m_FocusRectMargin,
                    SystemShadeColors());
    m_ShadeNormal = std::move(looks.normal);
    m_ShadePressed = std::move(looks.pressed);
    m_ShadeDisabled = std::move(looks.disabled);
    m_ShadeHover = std::move(looks.hover);
    m_FocusLineH = std::move(looks.focusLineH);
    m_FocusLineV = std::move(looks.focusLineV);
}

const std::string& CShadeButton::ShownToolTipText() const {
    return (m_IsChecked && !m_ToolTipTextChecked.empty()) ? m_ToolTipTextChecked : m_ToolTipText;
}

void CShadeButton::Describe(kestrava::AccessibleInfo& info) const {
    // A button without a caption (the status display) is named by its tip,
    // which says what it shows.
    info.name = kestrava::WithoutMnemonic(GetWindowText());
    if (info.name.empty()) {
        info.name = ShownToolTipText();
    }
    const bool enabled = IsWindowEnabled() != FALSE;
    info.state = 0;
    if (!::IsWindowVisible(m_hWnd)) {
        info.state |= STATE_SYSTEM_INVISIBLE;
    }
    if (!enabled) {
        info.state |= STATE_SYSTEM_UNAVAILABLE;
    } else {
        info.state |= STATE_SYSTEM_FOCUSABLE;
    }
    if (::GetFocus() == m_hWnd) {
        info.state |= STATE_SYSTEM_FOCUSED;
    }
    if (m_IsHovering) {
        info.state |= STATE_SYSTEM_HOTTRACKED;
    }
    if (m_IsChecked) {
        info.state |= STATE_SYSTEM_CHECKED;
    }
    if ((SendMessage(BM_GETSTATE) & BST_PUSHED) != 0) {
        info.state |= STATE_SYSTEM_PRESSED;
    }
    const HWND parent = GetParent();
    if (parent != nullptr && LOWORD(::SendMessageA(parent, DM_GETDEFID, 0, 0)) == GetDlgCtrlID()) {
        info.state |= STATE_SYSTEM_DEFAULT;
    }
    switch (m_Kind) {
    case SHADE_BUTTON_CHECKBOX:
        info.role = ROLE_SYSTEM_CHECKBUTTON;
        info.defaultAction = m_IsChecked ? "Uncheck" : "Check";
        break;
    case SHADE_BUTTON_RADIO:
        info.role = ROLE_SYSTEM_RADIOBUTTON;
        info.defaultAction = "Check";
        break;
    default:
        info.role = ROLE_SYSTEM_PUSHBUTTON;
        info.defaultAction = "Press";
        break;
    }
    if (!enabled) {
        info.defaultAction.clear();
    }
}

void CShadeButton::SetToolTipText(const std::string& text, const std::string& checkedText) {
    const bool nameChanges = GetWindowText().empty() && text != m_ToolTipText;
    m_ToolTipText = text;
    m_ToolTipTextChecked = checkedText;
    if (nameChanges && m_hWnd != nullptr) {
        kestrava::NotifyAccessibleNameChange(m_hWnd);
    }
    if (m_ToolTip) {
        m_ToolTip.UpdateTipText(m_hWnd, ShownToolTipText().c_str(), 0);
        return;
    }
    // A tooltip window is a top-level window of its own, costly to make at
    // start-up for a tip that may never show; it is made on first need.
    m_HasToolTipText = true;
}

void CShadeButton::EnsureToolTip() {
    if (m_ToolTip || !m_HasToolTipText || m_hWnd == nullptr) {
        return;
    }
    // A window that cannot be made is tried again at the next need.
    if (m_ToolTip.Create(m_hWnd, 0) && m_ToolTip.AddTool(m_hWnd, ShownToolTipText().c_str(), nullptr, 0)) {
        m_ToolTip.Activate(true);
        m_ToolTip.SetMaxTipWidth(kestrava::ScaleToSystemDpi(kMaxTipWidth));
    }
}

void CShadeButton::RelayToToolTip(UINT message, WPARAM wParam, LPARAM lParam) {
    EnsureToolTip();
    if (!m_ToolTip) {
        return;
    }
    MSG relayed{};
    relayed.hwnd = m_hWnd;
    relayed.message = message;
    relayed.wParam = wParam;
    relayed.lParam = lParam;
    relayed.time = 0;
    relayed.pt = POINT{LOWORD(lParam), HIWORD(lParam)};
    m_ToolTip.RelayEvent(relayed);
}

LRESULT CShadeButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), PointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), PointOf(lParam));
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), PointOf(lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(static_cast<UINT>(wParam), PointOf(lParam));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_MOUSELEAVE:
        return OnMouseLeave();
    case WM_SHADE_GROUP_UNCHECK:
        return OnGroupUncheck();
    case BM_SETCHECK:
        return OnSetCheck(wParam);
    case BM_GETCHECK:
        return OnGetCheck();
    case WM_GETOBJECT:
        if (const LRESULT answer = kestrava::AnswerGetObject(m_hWnd, wParam, lParam)) {
            return answer;
        }
        return Default();
    case kestrava::WM_ACCESSIBLE_DESCRIBE:
        Describe(*reinterpret_cast<kestrava::AccessibleInfo*>(lParam));
        return 1;
    case kestrava::WM_ACCESSIBLE_DO_DEFAULT:
        if (IsWindowEnabled()) {
            PostMessage(BM_CLICK);
        }
        return 0;
    case WM_UPDATEUISTATE: {
        // Focus cues shown or hidden: the face is owner-drawn.
        const LRESULT result = Default();
        Invalidate(FALSE);
        return result;
    }
    default:
        return kestrava::Button::WindowProc(message, wParam, lParam);
    }
}

bool CShadeButton::OnChildNotify(UINT message, WPARAM /*wParam*/, LPARAM lParam, LRESULT& result) {
    if (message == WM_DRAWITEM && lParam != 0) {
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        result = TRUE;
        return true;
    }
    return false;
}

BOOL CShadeButton::OnEraseBkgnd(HDC /*dc*/) {
    // DrawItem paints every pixel.
    return TRUE;
}

void CShadeButton::OnMouseMove(UINT flags, POINT point) {
    RelayToToolTip(WM_MOUSEMOVE, flags, LParamOf(point));
    if (m_IsMouseDown && ::GetCapture() == m_hWnd) {
        // Keep the pushed look in step with the pointer while held.
        POINT screen = point;
        ::ClientToScreen(m_hWnd, &screen);
        const bool over = ::WindowFromPoint(screen) == m_hWnd;
        const bool pushed = (SendMessage(BM_GETSTATE) & BST_PUSHED) != 0;
        if (pushed != over) {
            SendMessage(BM_SETSTATE, over ? 1 : 0);
            Invalidate(TRUE);
        }
    } else if (!m_IsHovering) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
        if (::TrackMouseEvent(&track)) {
            m_IsHovering = true;
            Invalidate(TRUE);
        }
    }
    Default();
}

LRESULT CShadeButton::OnMouseLeave() {
    m_IsHovering = false;
    Invalidate(TRUE);
    return 0;
}

void CShadeButton::OnLButtonDown(UINT flags, POINT point) {
    RelayToToolTip(WM_LBUTTONDOWN, flags, LParamOf(point));
    if (m_IsHovering) {
        TRACKMOUSEEVENT track{sizeof track, TME_CANCEL | TME_LEAVE, m_hWnd, 0};
        if (::TrackMouseEvent(&track)) {
            m_IsHovering = false;
        }
    }
    Default();
    // Set after the press has repainted, so that paint does not correct the
    // pushed state the press has just set.
    m_IsMouseDown = true;
}

void CShadeButton::ToggleByKind() {
    if (m_Kind == SHADE_BUTTON_CHECKBOX) {
        SendMessage(BM_SETCHECK, m_IsChecked ? BST_UNCHECKED : BST_CHECKED);
    } else if (m_Kind == SHADE_BUTTON_RADIO) {
        SendMessage(BM_SETCHECK, BST_CHECKED);
    }
}

void CShadeButton::OnLButtonUp(UINT flags, POINT point) {
    if (m_Kind != SHADE_BUTTON_PUSH) {
        POINT screen = point;
        ::ClientToScreen(m_hWnd, &screen);
        // Sent, not posted: the check state is settled before the parent
        // hears of the click.
        if (::WindowFromPoint(screen) == m_hWnd && m_IsMouseDown) {
            ToggleByKind();
        }
    }
    if (m_ToolTip) {
        m_ToolTip.Update();
    }
    RelayToToolTip(WM_LBUTTONUP, flags, LParamOf(point));
    m_IsMouseDown = false;
    Default();
}

void CShadeButton::OnLButtonDblClk(UINT flags, POINT point) {
    // A fast second click is one more press; the standard button never sees
    // the double click.
    SendMessage(WM_LBUTTONDOWN, flags, LParamOf(point));
}

void CShadeButton::OnKillFocus(HWND /*newFocus*/) {
    if (::GetCapture() == m_hWnd) {
        ::ReleaseCapture();
        m_IsMouseDown = false;
    }
    Default();
}

void CShadeButton::OnKeyDown(UINT key, UINT /*repeatCount*/, UINT /*flags*/) {
    if (m_Kind != SHADE_BUTTON_PUSH && key == VK_SPACE) {
        ToggleByKind();
    }
    Default();
}

void CShadeButton::UncheckRestOfGroup() const {
    HWND parent = GetParent();
    if (parent == nullptr || m_hWnd == nullptr) {
        return;
    }
    // The walk wraps round to this button, except when the button itself is
    // one the walk skips (hidden or disabled): then it comes back to the
    // first control it found, and stops there.
    HWND first = ::GetNextDlgGroupItem(parent, m_hWnd, FALSE);
    for (HWND next = first; next != nullptr && next != m_hWnd;) {
        ::PostMessageA(next, WM_SHADE_GROUP_UNCHECK, 0, 0);
        next = ::GetNextDlgGroupItem(parent, next, FALSE);
        if (next == first) {
            break;
        }
    }
}

LRESULT CShadeButton::OnSetCheck(WPARAM check) {
    m_IsChecked = check != 0;
    if (m_Kind == SHADE_BUTTON_PUSH) {
        m_IsChecked = false;
    } else if (m_Kind == SHADE_BUTTON_RADIO && m_IsChecked) {
        UncheckRestOfGroup();
    }
    // Without a window yet the text is chosen when the window is made.
    if (m_ToolTip) {
        m_ToolTip.Pop();
        m_ToolTip.UpdateTipText(m_hWnd, ShownToolTipText().c_str(), 0);
    }
    Invalidate(TRUE);
    return 0;
}

LRESULT CShadeButton::OnGetCheck() const {
    return m_IsChecked ? BST_CHECKED : BST_UNCHECKED;
}

LRESULT CShadeButton::OnGroupUncheck() {
    if (m_IsChecked) {
        m_IsChecked = false;
        if (m_ToolTip) {
            m_ToolTip.UpdateTipText(m_hWnd, m_ToolTipText.c_str(), 0);
        }
        Invalidate(TRUE);
    }
    return 0;
}
