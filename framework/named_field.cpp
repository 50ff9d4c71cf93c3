/*
 * Lets a bound control answer accessibility messages with a name and role held here, while its
 * state is read from the live window at each request. WM_GETOBJECT goes to AnswerGetObject, and
 * WM_ACCESSIBLE_DESCRIBE has Describe fill the sender's structure. Until a name is set, both
 * messages are declined and the control behaves as before.
 */
#include "framework/named_field.h"

#include <oleacc.h>

#include <utility>

namespace kestrava {

void NamedField::SetAccessibleName(std::string name, long role) {
    m_Name = std::move(name);
    m_Role = role;
    // Before binding there is no window to notify for; the name is simply kept.
    if (m_hWnd != nullptr) {
        NotifyAccessibleNameChange(m_hWnd);
    }
}

void NamedField::Describe(AccessibleInfo& info) const {
    info.name = m_Name;
    info.role = m_Role;
    info.state = 0;
    if (!::IsWindowVisible(m_hWnd)) {
        info.state |= STATE_SYSTEM_INVISIBLE;
    }
    if (IsWindowEnabled() == FALSE) {
        info.state |= STATE_SYSTEM_UNAVAILABLE;
    } else {
        info.state |= STATE_SYSTEM_FOCUSABLE;
    }
    // A combo box's focus is in its edit or list, a child of it.
    const HWND focus = ::GetFocus();
    if (focus != nullptr && (focus == m_hWnd || ::IsChild(m_hWnd, focus))) {
        info.state |= STATE_SYSTEM_FOCUSED;
    }
}

LRESULT NamedField::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETOBJECT:
        if (!m_Name.empty()) {
            // A zero answer falls through to the control's own procedure.
            if (const LRESULT answer = AnswerGetObject(m_hWnd, wParam, lParam)) {
                return answer;
            }
        }
        return Default();
    case WM_ACCESSIBLE_DESCRIBE:
        if (m_Name.empty()) {
            return 0;
        }
        Describe(*reinterpret_cast<AccessibleInfo*>(lParam));
        return 1;
    default:
        return Window::WindowProc(message, wParam, lParam);
    }
}

}  // namespace kestrava
