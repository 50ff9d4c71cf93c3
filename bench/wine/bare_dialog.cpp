// The baseline of the window-system benchmarks: a bare dialog of Kestrava's
// main template, as any program would show it: InitCommonControls, the same
// resources and manifest (Common Controls 6), and a dialog procedure that
// does nothing but close on Escape, Enter or the close box.
#include <windows.h>
#include <commctrl.h>

#include "bench/wine/bare_dialog_proc.h"
#include "res/resource.h"

using kestrava::bench::BareDialogProc;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    InitCommonControls();
    return static_cast<int>(
        DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_KESTRAVA_DIALOG), nullptr, BareDialogProc, 0));
}
