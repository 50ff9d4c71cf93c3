#include "framework/window.h"

#include <cstddef>
#include <vector>

#include "framework/critical_section.h"

namespace kestrava {

namespace {

// The process's bound windows: the object and the procedure the window had
// before. Few windows are ever bound at once (a dialog and its controls), so
// a short list scanned under a lock is all the lookup needs.
struct Binding {
    HWND hwnd;
    Window* object;   // null once the object has let go of a window it could not unhook
    WNDPROC previous;
    bool unicode;     // the window's character set, which the binding keeps
};

class BindingTable {
public:
    bool Find(HWND hwnd, Binding& found) {
        ScopedLock lock(m_lock);
        for (const Binding& binding : m_bindings) {
            if (binding.hwnd == hwnd) {
                found = binding;
                return true;
            }
        }
        return false;
    }
    void Set(const Binding& binding) {
        ScopedLock lock(m_lock);
        for (Binding& existing : m_bindings) {
            if (existing.hwnd == binding.hwnd) {
                existing = binding;
                return;
            }
        }
        m_bindings.push_back(binding);
    }
    void Remove(HWND hwnd) {
        ScopedLock lock(m_lock);
        for (std::size_t i = 0; i < m_bindings.size(); ++i) {
            if (m_bindings[i].hwnd == hwnd) {
                m_bindings[i] = m_bindings.back();
                m_bindings.pop_back();
                return;
            }
        }
    }

private:
    CriticalSection m_lock;
    std::vector<Binding> m_bindings;
};

// Made at the first binding under InitOnce rather than as a guarded local
// static, whose guard would link the exception runtime into the lean
// release; never destroyed, so that a window that goes while the process
// exits still finds its procedure.
INIT_ONCE g_bindingsOnce = INIT_ONCE_STATIC_INIT;
BindingTable* g_bindings = nullptr;

BOOL CALLBACK MakeBindingTable(PINIT_ONCE, PVOID, PVOID*) {
    g_bindings = new BindingTable;
    return TRUE;
}

BindingTable& Bindings() {
    ::InitOnceExecuteOnce(&g_bindingsOnce, MakeBindingTable, nullptr, nullptr);
    return *g_bindings;
}

WNDPROC CurrentProc(HWND hwnd, bool unicode) {
    return reinterpret_cast<WNDPROC>(unicode ? ::GetWindowLongPtrW(hwnd, GWLP_WNDPROC)
                                             : ::GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
}

WNDPROC SetProc(HWND hwnd, bool unicode, WNDPROC proc) {
    const auto value = reinterpret_cast<LONG_PTR>(proc);
    return reinterpret_cast<WNDPROC>(unicode ? ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, value)
                                             : ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, value));
}

LRESULT CallProc(bool unicode, WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return unicode ? ::CallWindowProcW(proc, hwnd, message, wParam, lParam)
                   : ::CallWindowProcA(proc, hwnd, message, wParam, lParam);
}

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
    Binding released{};
    if (Bindings().Find(hwnd, released)) {
        // A window let go of while another procedure sat on top of ours: it
        // still calls through us, so binding again needs no new procedure.
        m_previousProc = released.previous;
        m_unicode = released.unicode;
        Bindings().Set(Binding{hwnd, this, released.previous, released.unicode});
        return true;
    }
    // Set in the window's own character set, so that messages keep reaching
    // its procedure (and ours) as they did before the binding.
    const bool unicode = ::IsWindowUnicode(hwnd) != FALSE;
    const WNDPROC previous = SetProc(hwnd, unicode, &Window::BoundWindowProc);
    if (previous == nullptr) {
        m_hWnd = nullptr;
        return false;
    }
    m_previousProc = previous;
    m_unicode = unicode;
    Bindings().Set(Binding{hwnd, this, previous, unicode});
    return true;
}

bool Window::SubclassDlgItem(int id, const Window& parent) {
    return SubclassWindow(::GetDlgItem(parent.m_hWnd, id));
}

void Window::UnsubclassWindow() {
    if (m_hWnd == nullptr) {
        return;
    }
    if (CurrentProc(m_hWnd, m_unicode) == &Window::BoundWindowProc) {
        SetProc(m_hWnd, m_unicode, m_previousProc);
        Bindings().Remove(m_hWnd);
    } else {
        // Someone subclassed the window after us and calls our procedure
        // still: it goes on passing every message to the previous one.
        Bindings().Set(Binding{m_hWnd, nullptr, m_previousProc, m_unicode});
    }
    m_hWnd = nullptr;
}

Window* Window::FromHandle(HWND hwnd) {
    Binding binding{};
    return hwnd != nullptr && Bindings().Find(hwnd, binding) ? binding.object : nullptr;
}

LRESULT CALLBACK Window::BoundWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Binding binding{};
    if (!Bindings().Find(hwnd, binding)) {
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        // The window is going: end the binding before the object can be
        // reached through a stale handle.
        if (CurrentProc(hwnd, binding.unicode) == &Window::BoundWindowProc) {
            SetProc(hwnd, binding.unicode, binding.previous);
        }
        Bindings().Remove(hwnd);
        Window* self = binding.object;
        if (self != nullptr) {
            self->m_hWnd = nullptr;
        }
        const LRESULT result = CallProc(binding.unicode, binding.previous, hwnd, message, wParam, lParam);
        if (self != nullptr) {
            self->PostNcDestroy();
        }
        return result;
    }
    if (binding.object == nullptr) {
        return CallProc(binding.unicode, binding.previous, hwnd, message, wParam, lParam);
    }
    return binding.object->Dispatch(message, wParam, lParam);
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
    return CallProc(m_unicode, m_previousProc, m_hWnd, m_current.message, m_current.wParam, m_current.lParam);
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
