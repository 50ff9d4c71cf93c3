#include "framework/window.h"

#include <commctrl.h>

namespace kestrava {

namespace {
// One subclass id for every object of this framework; the reference data is
// the object. The window property finds the object from the handle
// (GetWindowSubclass is exported only by ordinal).
constexpr UINT_PTR kSubclassId = 0x4B455354;  // 'KEST'
constexpr char kObjectProperty[] = "Kestrava.WindowObject";
}  // namespace

Window::~Window() {
    UnsubclassWindow();
}

bool Window::SubclassWindow(HWND hwnd) {
    if (m_hWnd != nullptr || hwnd == nullptr || !::IsWindow(hwnd) || FromHandle(hwnd) != nullptr) {
        return false;
    }
    m_hWnd = hwnd;
    PreSubclassWindow();
    if (!::SetPropA(hwnd, kObjectProperty, this)) {
        m_hWnd = nullptr;
        return false;
    }
    if (!::SetWindowSubclass(hwnd, &Window::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
        ::RemovePropA(hwnd, kObjectProperty);
        m_hWnd = nullptr;
        return false;
    }
    return true;
}

bool Window::SubclassDlgItem(int id, const Window& parent) {
    return SubclassWindow(::GetDlgItem(parent.m_hWnd, id));
}

void Window::UnsubclassWindow() {
    if (m_hWnd != nullptr) {
        ::RemoveWindowSubclass(m_hWnd, &Window::SubclassProc, kSubclassId);
        ::RemovePropA(m_hWnd, kObjectProperty);
        m_hWnd = nullptr;
    }
}

Window* Window::FromHandle(HWND hwnd) {
    return hwnd != nullptr ? static_cast<Window*>(::GetPropA(hwnd, kObjectProperty)) : nullptr;
}

LRESULT CALLBACK Window::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR /*id*/, DWORD_PTR refData) {
    auto* self = reinterpret_cast<Window*>(refData);
    if (message == WM_NCDESTROY) {
        // The window is going: end the binding before the object can be
        // reached through a stale handle.
        ::RemoveWindowSubclass(hwnd, &Window::SubclassProc, kSubclassId);
        ::RemovePropA(hwnd, kObjectProperty);
        self->m_hWnd = nullptr;
        const LRESULT result = ::DefSubclassProc(hwnd, message, wParam, lParam);
        self->PostNcDestroy();
        return result;
    }
    return self->Dispatch(message, wParam, lParam);
}

LRESULT Window::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    // Handlers may cause nested messages; keep the outer one for Default().
    const CurrentMessage outer = m_current;
    m_current = {message, wParam, lParam};
    const LRESULT result = WindowProc(message, wParam, lParam);
    m_current = outer;
    return result;
}

LRESULT Window::Default() {
    return ::DefSubclassProc(m_hWnd, m_current.message, m_current.wParam, m_current.lParam);
}

bool Window::ReflectToChild(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    Window* object = FromHandle(child);
    return object != nullptr && object->OnChildNotify(message, wParam, lParam, result);
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(
            OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message));
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        return 0;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(OnQueryDragIcon());
    case WM_COMMAND: {
        const auto control = reinterpret_cast<HWND>(lParam);
        LRESULT result = 0;
        if (control != nullptr && ReflectToChild(control, message, wParam, lParam, result)) {
            return result;
        }
        if (OnCommand(LOWORD(wParam), HIWORD(wParam), control)) {
            return 0;
        }
        return Default();
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        LRESULT result = 0;
        if (item != nullptr && item->CtlType != ODT_MENU &&
            ReflectToChild(item->hwndItem, message, wParam, lParam, result)) {
            return result;
        }
        return Default();
    }
    case WM_DESTROY:
        OnDestroy();
        return 0;
    default:
        return Default();
    }
}

bool Window::PreTranslateMessage(MSG& /*message*/) {
    return false;
}

bool Window::OnChildNotify(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT& /*result*/) {
    return false;
}

void Window::OnPaint() {
    Default();
}

BOOL Window::OnEraseBkgnd(HDC /*dc*/) {
    return static_cast<BOOL>(Default());
}

HBRUSH Window::OnCtlColor(HDC /*dc*/, HWND control, UINT /*ctlColorMessage*/) {
    LRESULT result = 0;
    if (control != m_hWnd && ReflectToChild(control, m_current.message, m_current.wParam, m_current.lParam, result)) {
        return reinterpret_cast<HBRUSH>(result);
    }
    return reinterpret_cast<HBRUSH>(Default());
}

void Window::OnSysCommand(UINT /*command*/, LPARAM /*lParam*/) {
    Default();
}

void Window::OnSize(UINT /*type*/, int /*cx*/, int /*cy*/) {
    Default();
}

HCURSOR Window::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(Default());
}

bool Window::OnCommand(UINT /*id*/, UINT /*code*/, HWND /*control*/) {
    return false;
}

void Window::OnDestroy() {
    Default();
}

LRESULT Window::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL Window::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void Window::SetWindowText(const char* text) const {
    ::SetWindowTextA(m_hWnd, text);
}

std::string Window::GetWindowText() const {
    const int length = ::GetWindowTextLengthA(m_hWnd);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int copied = ::GetWindowTextA(m_hWnd, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

BOOL Window::EnableWindow(BOOL enable) const {
    return ::EnableWindow(m_hWnd, enable);
}

BOOL Window::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}

BOOL Window::ShowWindow(int command) const {
    return ::ShowWindow(m_hWnd, command);
}

int Window::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}

HWND Window::GetDlgItem(int id) const {
    return ::GetDlgItem(m_hWnd, id);
}

HWND Window::GetParent() const {
    return ::GetParent(m_hWnd);
}

RECT Window::GetClientRect() const {
    RECT rect{};
    ::GetClientRect(m_hWnd, &rect);
    return rect;
}

RECT Window::GetWindowRect() const {
    RECT rect{};
    ::GetWindowRect(m_hWnd, &rect);
    return rect;
}

DWORD Window::GetStyle() const {
    return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE));
}

void Window::ModifyStyle(DWORD remove, DWORD add) const {
    const DWORD style = (GetStyle() & ~remove) | add;
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(style));
}

void Window::Invalidate(BOOL erase) const {
    ::InvalidateRect(m_hWnd, nullptr, erase);
}

void Window::SetFont(HFONT font, BOOL redraw) const {
    ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(redraw, 0));
}

HFONT Window::GetFont() const {
    return reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
}

}  // namespace kestrava
