// Dialog: a modal dialog from a template, bound to its object.
//
// DoModal creates the dialog from its template, binds the object at
// WM_INITDIALOG (the first message that carries it), runs OnInitDialog, and
// then runs a modal loop of its own until EndDialog: the owner is disabled
// meanwhile, the dialog manager handles the keyboard (Enter becomes a click
// of IDOK, Escape IDCANCEL), and every message is first offered to the
// PreTranslateMessage of the window objects from its target up to the
// dialog. F1 becomes WM_HELP to the dialog.
#pragma once

#include "framework/window.h"

namespace kestrava {

class Dialog : public Window {
public:
    // templateId: the dialog resource; parent: owner window, or null for the
    // application's main window (none when this dialog is the main window).
    explicit Dialog(UINT templateId, HWND parent = nullptr);
    ~Dialog() override;

    // Runs the dialog; returns the value given to EndDialog, or -1 when the
    // dialog could not be created.
    INT_PTR DoModal();
    void EndDialog(INT_PTR result);

protected:
    // Binds the template's controls to member objects (BindControl).
    virtual void DoDataExchange() {}
    // Runs DoDataExchange; return TRUE to let the dialog manager set the focus.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    // Subclasses the control once; later calls leave it bound as it is.
    void BindControl(int id, Window& control) const;

    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    static INT_PTR CALLBACK StaticDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool PreTranslateInput(MSG& message) const;
    static bool TranslateHelpKey(HWND dialog, const MSG& message);

    UINT m_templateId;
    HWND m_parent;
    bool m_endRequested = false;
    INT_PTR m_result = -1;
};

}  // namespace kestrava
