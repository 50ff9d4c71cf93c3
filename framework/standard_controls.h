// Thin objects for the standard controls of a dialog template.
#pragma once

#include "framework/window.h"

namespace kestrava {

// Check state lives in the control, not here: each call is a message to the bound window.
class Button : public Window {
public:
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int state) const { SendMessage(BM_SETCHECK, static_cast<WPARAM>(state)); }
};

class Static : public Window {};

class ComboBox : public Window {
public:
    void ResetContent() const { SendMessage(CB_RESETCONTENT); }
    // Returns the new item's index, or a negative value (CB_ERR, CB_ERRSPACE) on failure.
    int AddString(const char* text) const {
        return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // Index -1 clears the selection, and CB_ERR comes back then too.
    int SetCurSel(int index) const { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
};

}  // namespace kestrava
