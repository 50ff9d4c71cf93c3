// The dialog procedure of the baselines: nothing but closing on Escape,
// Enter or the close box, so that they differ only in what they do before
// the dialog shows.
#pragma once

#include <windows.h>

namespace kestrava::bench {

inline INT_PTR CALLBACK BareDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK)) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace kestrava::bench
