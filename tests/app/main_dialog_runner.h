// The main dialog run in this process: `look` runs once the dialog is up,
// then the dialog is closed as Escape closes it.
#pragma once

#include <windows.h>

#include <functional>

#include "app/morvane_dlg.h"
#include "kestrava_settings.h"

namespace kestrava::test {

// Runs `look` on the dialog once it is up, then closes it; returns DoModal's
// result.
inline INT_PTR RunMainDialog(const std::function<void(HWND)>& look) {
    static const std::function<void(HWND)>* s_look = nullptr;
    s_look = &look;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        const HWND dialog = ::FindWindowA("#32770", KESTRAVA_DIALOG_CAPTION);
        if (dialog == nullptr || ::GetWindowThreadProcessId(dialog, nullptr) != ::GetCurrentThreadId()) {
            return;
        }
        ::KillTimer(nullptr, id);
        (*s_look)(dialog);
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    CMorvaneDlg dialog;
    const INT_PTR result = dialog.DoModal();
    ::KillTimer(nullptr, timer);
    return result;
}

}  // namespace kestrava::test
