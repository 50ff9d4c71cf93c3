#include "framework/dialog.h"

#include "framework/application.h"

namespace kestrava {

Dialog::Dialog(UINT templateId, HWND parent) : m_templateId(templateId), m_parent(parent) {}

Dialog::~Dialog() {
    if (m_hWnd != nullptr) {
        HWND hwnd = m_hWnd;
        UnsubclassWindow();
        ::DestroyWindow(hwnd);
    }
}

INT_PTR CALLBACK Dialog::StaticDialogProc(HWND hwnd, UINT message, WPARAM /*wParam*/, LPARAM lParam) {
    if (message != WM_INITDIALOG) {
        // Everything else reaches the object through its subclass first;
        // returning FALSE here lets the dialog manager do its default.
        return FALSE;
    }
    auto* dialog = reinterpret_cast<Dialog*>(lParam);
    if (dialog == nullptr || !dialog->SubclassWindow(hwnd)) {
        // A dialog without its object could never be closed: refuse it, and
        // DoModal reports the failure.
        ::DestroyWindow(hwnd);
        return FALSE;
    }
    return dialog->OnInitDialog();
}

INT_PTR Dialog::DoModal() {
    Window* mainWindow = Application::MainWindow();
    HWND owner = m_parent;
    if (owner == nullptr && mainWindow != nullptr && mainWindow != this) {
        owner = mainWindow->GetSafeHwnd();
    }
    const bool disableOwner = owner != nullptr && ::IsWindowEnabled(owner);

    m_endRequested = false;
    m_result = -1;
    // The owner is disabled before the dialog exists, so it is already
    // modal while it initialises.
    if (disableOwner) {
        ::EnableWindow(owner, FALSE);
    }
    HWND hwnd = ::CreateDialogParamA(Application::ResourceInstance(), MAKEINTRESOURCEA(m_templateId), owner,
                                     &Dialog::StaticDialogProc, reinterpret_cast<LPARAM>(this));
    if (hwnd == nullptr) {
        if (disableOwner) {
            ::EnableWindow(owner, TRUE);
        }
        return -1;
    }
    if (!m_endRequested && !::IsWindowVisible(hwnd)) {
        ::ShowWindow(hwnd, SW_SHOWNORMAL);
    }

    bool quit = false;
    int quitCode = 0;
    MSG message;
    while (!m_endRequested && ::IsWindow(hwnd)) {
        const BOOL got = ::GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            quitCode = static_cast<int>(message.wParam);
            break;
        }
        if (got < 0) {
            break;
        }
        if (PreTranslateInput(message) || TranslateHelpKey(hwnd, message) || ::IsDialogMessageA(hwnd, &message)) {
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }

    // Re-enable the owner before the dialog goes, so that activation returns
    // to it and not to some other application.
    if (disableOwner) {
        ::EnableWindow(owner, TRUE);
    }
    if (::IsWindow(hwnd)) {
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        // Destroyed while still bound, so that OnDestroy runs; WM_NCDESTROY
        // ends the binding.
        ::DestroyWindow(hwnd);
    }
    UnsubclassWindow();
    if (quit) {
        ::PostQuitMessage(quitCode);
    }
    return m_result;
}

bool Dialog::TranslateHelpKey(HWND dialog, const MSG& message) {
    // F1 alone, first press, on the dialog or one of its controls: WM_HELP
    // to the dialog, as the system would send it (not every system turns a
    // key that reaches the dialog manager into one).
    if (message.message != WM_KEYDOWN || message.wParam != VK_F1 || (message.lParam & (1L << 30)) != 0) {
        return false;
    }
    if (message.hwnd != dialog && !::IsChild(dialog, message.hwnd)) {
        return false;
    }
    if ((::GetKeyState(VK_SHIFT) | ::GetKeyState(VK_CONTROL) | ::GetKeyState(VK_MENU)) & 0x8000) {
        return false;
    }
    HELPINFO help{};
    help.cbSize = sizeof help;
    help.iContextType = HELPINFO_WINDOW;
    help.iCtrlId = ::GetDlgCtrlID(message.hwnd);
    help.hItemHandle = message.hwnd;
    help.dwContextId = ::GetWindowContextHelpId(message.hwnd);
    ::GetCursorPos(&help.MousePos);
    ::SendMessageA(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    return true;
}

bool Dialog::PreTranslateInput(MSG& message) const {
    for (HWND hwnd = message.hwnd; hwnd != nullptr; hwnd = ::GetParent(hwnd)) {
        Window* object = FromHandle(hwnd);
        if (object != nullptr && object->PreTranslateMessage(message)) {
            return true;
        }
        if (hwnd == m_hWnd) {
            break;
        }
    }
    return false;
}

void Dialog::EndDialog(INT_PTR result) {
    m_result = result;
    m_endRequested = true;
    // Wake the modal loop if it is waiting for a message.
    if (m_hWnd != nullptr) {
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
    }
}

BOOL Dialog::OnInitDialog() {
    DoDataExchange();
    return TRUE;
}

void Dialog::OnOK() {
    EndDialog(IDOK);
}

void Dialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void Dialog::BindControl(int id, Window& control) const {
    if (!control) {
        control.SubclassWindow(::GetDlgItem(m_hWnd, id));
    }
}

bool Dialog::OnCommand(UINT id, UINT code, HWND /*control*/) {
    if (code != BN_CLICKED) {
        return false;
    }
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

}  // namespace kestrava
