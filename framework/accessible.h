// What the program's own controls tell screen readers (MSAA, and UI
// Automation through it). A control answers WM_GETOBJECT for its client
// object with AnswerGetObject: an object built on the system's standard
// proxy for the window (CreateStdAccessibleObject), whose name, role, state
// and default action come from the control itself. Everything else (place,
// parent, navigation, hit test) is the proxy's.
//
// The object asks the control through the two messages below, so it never
// holds a pointer to the control: a client may keep the object after the
// window is gone, and then gets the proxy's answers (or its errors) only.
//
// OLEACC is not a Known DLL: it is loaded from the system folder on the
// first WM_GETOBJECT (OLEAUT32 with it, for the strings).
#pragma once

#include <windows.h>

#include <string>

namespace kestrava {

struct AccessibleInfo {
    std::string name;
    long role = 0;   // ROLE_SYSTEM_*
    long state = 0;  // STATE_SYSTEM_*
    std::string defaultAction;  // empty: none
};

// Sent to the control: lParam points to an AccessibleInfo to fill; answer 1
// when filled.
constexpr UINT WM_ACCESSIBLE_DESCRIBE = WM_USER + 0x201;
// Posted to the control: carry out the default action (a click).
constexpr UINT WM_ACCESSIBLE_DO_DEFAULT = WM_USER + 0x202;

// The answer to WM_GETOBJECT for `control`: an object for OBJID_CLIENT,
// 0 for any other object or when none can be made (the default handling
// then answers).
LRESULT AnswerGetObject(HWND control, WPARAM wParam, LPARAM lParam);

// Tells screen readers that the name of the control's client object changed.
void NotifyAccessibleNameChange(HWND control);

// Text without its mnemonic marks ("&Apply" is "Apply", "&&" is "&").
std::string WithoutMnemonic(const std::string& text);

}  // namespace kestrava
