// The job's limit as a baseline of the start-up benchmarks: the bare dialog
// of Kestrava's main template (the same resources and manifest, a dialog
// procedure that does nothing but close), which before it shows makes the
// reads that the status needs, plainly, on its one thread: the three policy
// values and the service manager's answer for the Windows Update service.
// No program that shows this status can start faster than this does.
#include <windows.h>
#include <commctrl.h>

#include "bench/wine/bare_dialog_proc.h"
#include "bench/wine/bare_status_reads.h"
#include "res/resource.h"

using kestrava::bench::BareDialogProc;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    InitCommonControls();
    // What was read goes nowhere: only its cost is wanted.
    const LPARAM read = static_cast<LPARAM>(kestrava::bench::ReadPolicyValuesBare()) +
                        static_cast<LPARAM>(kestrava::bench::ReadServiceBare());
    return static_cast<int>(
        DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_KESTRAVA_DIALOG), nullptr, BareDialogProc, read));
}
