// Window: a C++ object bound to one HWND by subclassing.
//
// The object attaches to an existing window (a dialog, or a control of a
// dialog template) with SubclassWindow, which runs PreSubclassWindow first and
// then routes every message through WindowProc. WindowProc dispatches the
// messages the program handles to named virtual handlers (OnPaint,
// OnCtlColor, ...); everything else, and every handler's default, goes to the
// window's original procedure through Default().
//
// Reflection: a parent hands WM_COMMAND notifications, WM_CTLCOLOR* and
// WM_DRAWITEM first to the child's own object (OnChildNotify), so a control
// can answer for itself (its colours, its painting, its clicks).
//
// The binding ends at WM_NCDESTROY or when the object is destroyed, whichever
// comes first; after that the object no longer receives messages.
//
// Every message of a bound window looks its object up, and a parent looks up
// its child's object for each reflected message, so the bindings are held in
// the process (a table beside this class) rather than in window properties,
// which cost a round trip to the window server per lookup under Wine.
#pragma once

#include <windows.h>

#include <string>

namespace kestrava {

class Window {
public:
    Window() = default;
    virtual ~Window();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    explicit operator bool() const { return m_hWnd != nullptr; }

    // Binds this object to an existing window. Fails when the object is
    // already bound or the window already has an object.
    bool SubclassWindow(HWND hwnd);
    // Binds this object to the control with the given id of a parent.
    bool SubclassDlgItem(int id, const Window& parent);
    // Ends the binding; the window keeps running on its original procedure.
    void UnsubclassWindow();

    // The object bound to hwnd, or null.
    static Window* FromHandle(HWND hwnd);

    // Thin wrappers over the window operations the program uses.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void SetWindowText(const char* text) const;
    std::string GetWindowText() const;
    BOOL EnableWindow(BOOL enable) const;
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int command) const;
    int GetDlgCtrlID() const;
    HWND GetDlgItem(int id) const;
    HWND GetParent() const;
    RECT GetClientRect() const;
    RECT GetWindowRect() const;
    DWORD GetStyle() const;
    void ModifyStyle(DWORD remove, DWORD add) const;
    void Invalidate(BOOL erase = TRUE) const;
    void SetFont(HFONT font, BOOL redraw = TRUE) const;
    HFONT GetFont() const;

protected:
    // Runs once, before the first message reaches WindowProc.
    virtual void PreSubclassWindow() {}

    // Lets a control look at a message of its thread before it is dispatched
    // (tooltip relaying). Called by the modal loop for the target window and
    // its parents; return true to swallow the message.
    friend class Dialog;
    virtual bool PreTranslateMessage(MSG& message);

    // The message switch. Overrides handle their own messages and pass the
    // rest to the base class.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Default processing of the message being handled right now.
    LRESULT Default();

    // Reflected messages from the parent (WM_COMMAND, WM_CTLCOLOR*,
    // WM_DRAWITEM). Return true and set result to answer; false leaves the
    // message to the parent.
    virtual bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Named handlers; each default runs Default() (OnCtlColor reflects first).
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(HDC dc);
    virtual HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColorMessage);
    virtual void OnSysCommand(UINT command, LPARAM lParam);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual HCURSOR OnQueryDragIcon();
    // A command from a menu, accelerator or control that its own object did
    // not consume. Return true when handled.
    virtual bool OnCommand(UINT id, UINT code, HWND control);
    virtual void OnDestroy();

    // Called after the window is gone and the binding has ended.
    virtual void PostNcDestroy() {}

    HWND m_hWnd = nullptr;

private:
    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    static LRESULT CALLBACK BoundWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    static bool ReflectToChild(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    CurrentMessage m_current{};
    // The window's procedure before the binding: Default() and everything
    // the object does not handle go there.
    WNDPROC m_previousProc = nullptr;
    bool m_unicode = false;
};

}  // namespace kestrava
