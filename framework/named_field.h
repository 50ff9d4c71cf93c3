// A standard control of a dialog template (an edit, a combo box, an up-down
// control) that screen readers know by a name the program gives it. Such a
// control has no text that says what it is for: the system's proxy names an
// edit by its contents or by a label next to it, if it finds one. The
// control answers for its name, role and state, and leaves its value,
// place and everything else to the proxy (framework/accessible.h).
#pragma once

#include <string>

#include "framework/accessible.h"
#include "framework/window.h"

namespace kestrava {

class NamedField : public Window {
public:
    // role: ROLE_SYSTEM_TEXT, ROLE_SYSTEM_COMBOBOX, ROLE_SYSTEM_SPINBUTTON, ...
    void SetAccessibleName(std::string name, long role);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Describe(AccessibleInfo& info) const;

    std::string m_Name;
    long m_Role = 0;
};

}  // namespace kestrava
