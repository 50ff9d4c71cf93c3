// The program's dialogs run in this process: `look` runs once the dialog is
// up (and ready, where it reads the machine first), then the dialog is
// closed as Escape closes it.
#pragma once

#include <windows.h>

#include <functional>

#include "app/morvane_dlg.h"
#include "app/settings_dlg.h"
#include "kestrava_settings.h"

namespace kestrava::test {

// Runs a DialogClass modally; `look` runs on it once a dialog of that
// caption on this thread is ready, then it is closed. Returns DoModal's
// result.
template <typename DialogClass>
INT_PTR RunDialog(const char* caption, const std::function<bool(HWND)>& ready,
                  const std::function<void(HWND)>& look) {
    struct Run {
        const char* caption;
        const std::function<bool(HWND)>* ready;
        const std::function<void(HWND)>* look;
    };
    static const Run* s_run = nullptr;
    const Run run{caption, &ready, &look};
    s_run = &run;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        const HWND dialog = ::FindWindowA("#32770", s_run->caption);
        if (dialog == nullptr || ::GetWindowThreadProcessId(dialog, nullptr) != ::GetCurrentThreadId() ||
            !(*s_run->ready)(dialog)) {
            return;
        }
        ::KillTimer(nullptr, id);
        (*s_run->look)(dialog);
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    DialogClass dialog;
    const INT_PTR result = dialog.DoModal();
    ::KillTimer(nullptr, timer);
    return result;
}

inline INT_PTR RunMainDialog(const std::function<void(HWND)>& look) {
    return RunDialog<CMorvaneDlg>(KESTRAVA_DIALOG_CAPTION, [](HWND) { return true; }, look);
}

// Once it shows what the machine holds: Apply then takes input.
inline INT_PTR RunSettingsDialog(const std::function<void(HWND)>& look) {
    return RunDialog<CSettingsDlg>(
        "Update settings", [](HWND dialog) { return ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != FALSE; }, look);
}

}  // namespace kestrava::test
