// A full repaint of Kestrava's main window against the same of a bare dialog
// of the same template, both running side by side in the same Wine prefix:
// RedrawWindow with invalidate, erase, update-now and all children, which
// returns once the program's thread has painted the window and every child.
//
// Then where the repaint goes: the dialog's own paint without its children,
// and each visible child on its own (invalidated, erased and painted at
// once), for both programs, with a bare cross-process message for the cost
// of asking another thread at all. All measurements are interleaved round by
// round; medians are printed, and the ratio of the full repaints.
//
//   repaint_benchmark.exe [rounds]     (inside tests/wine-session.sh; the
//   programs BareDialog.exe and KestravaStartup.exe lie beside it)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench_programs.h"
#include "common/win32_handles.h"

namespace {

using kestrava::KernelHandle;
using kestrava::bench::BesideThisProgram;

constexpr DWORD kGiveUpMs = 30000;
constexpr UINT kFullRepaint = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN;
constexpr UINT kDialogOnly = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_NOCHILDREN;

double Microseconds(const std::function<void()>& action) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    action();
    QueryPerformanceCounter(&end);
    return double(end.QuadPart - start.QuadPart) * 1e6 / double(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Part {
    std::string name;
    HWND window;
    UINT flags;
    std::vector<double> us;
};

struct Program {
    Program(const char* programName, std::string programPath) : name(programName), path(std::move(programPath)) {}

    const char* name;
    std::string path;
    KernelHandle process;
    HWND dialog = nullptr;
    std::vector<double> full;
    std::vector<double> roundTrip;
    std::vector<Part> parts;

    bool Start(int x) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        std::string commandLine = "\"" + path + "\"";
        if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &info)) {
            std::printf("cannot start %s (error %lu)\n", path.c_str(), GetLastError());
            return false;
        }
        process = KernelHandle(info.hProcess);
        KernelHandle thread(info.hThread);
        dialog = kestrava::bench::WaitForVisibleDialog(info.dwProcessId, kGiveUpMs);
        if (dialog == nullptr) {
            std::printf("%s showed no dialog within %lu ms\n", name, kGiveUpMs);
            return false;
        }
        // Side by side, so that neither hides part of the other.
        SetWindowPos(dialog, nullptr, x, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        parts.push_back({"dialog alone", dialog, kDialogOnly, {}});
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            if (!IsWindowVisible(child)) continue;
            char className[32] = {};
            GetClassNameA(child, className, sizeof className);
            char label[64];
            std::snprintf(label, sizeof label, "%d %s", GetDlgCtrlID(child), className);
            parts.push_back({label, child, kFullRepaint, {}});
        }
        return true;
    }

    void MeasureRound() {
        full.push_back(Microseconds([&] { RedrawWindow(dialog, nullptr, nullptr, kFullRepaint); }));
        roundTrip.push_back(Microseconds([&] { SendMessageA(dialog, WM_NULL, 0, 0); }));
        for (Part& part : parts) {
            part.us.push_back(Microseconds([&] { RedrawWindow(part.window, nullptr, nullptr, part.flags); }));
        }
    }

    void Stop() {
        if (dialog != nullptr) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        if (process && WaitForSingleObject(process.Get(), 10000) != WAIT_OBJECT_0) {
            TerminateProcess(process.Get(), 1);
        }
    }

    const Part* Find(const std::string& partName) const {
        for (const Part& part : parts) {
            if (part.name == partName) return &part;
        }
        return nullptr;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    Program bare("bare dialog", BesideThisProgram("BareDialog.exe"));
    Program kestrava("Kestrava", BesideThisProgram("KestravaStartup.exe"));
    // The pointer away from both windows: no hover, no tip.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    if (!bare.Start(0) || !kestrava.Start(GetSystemMetrics(SM_CXSCREEN) / 2)) {
        bare.Stop();
        kestrava.Stop();
        return 1;
    }
    // Unmeasured rounds first: whatever is made on first use is made.
    for (int round = -3; round < rounds; ++round) {
        Program* order[2] = {&bare, &kestrava};
        if (round % 2 != 0) std::swap(order[0], order[1]);
        for (Program* program : order) {
            program->MeasureRound();
            if (round < 0) {
                program->full.clear();
                program->roundTrip.clear();
                for (Part& part : program->parts) part.us.clear();
            }
        }
    }

    const double bareFull = Median(bare.full);
    const double kestravaFull = Median(kestrava.full);
    std::printf("full repaint (median of %d)   bare dialog %8.0f us   Kestrava %8.0f us   Kestrava / bare %.2f\n\n",
                rounds, bareFull, kestravaFull, kestravaFull / bareFull);
    std::printf("%-28s %14s %14s\n", "part (medians)", "Kestrava us", "bare us");
    std::printf("%-28s %14.0f %14.0f\n", "cross-process message", Median(kestrava.roundTrip), Median(bare.roundTrip));
    double kestravaSum = 0;
    double bareSum = 0;
    for (const Part& part : kestrava.parts) {
        const Part* other = bare.Find(part.name);
        const double k = Median(part.us);
        const double b = other != nullptr ? Median(other->us) : 0;
        kestravaSum += k;
        bareSum += b;
        std::printf("%-28s %14.0f %14.0f\n", part.name.c_str(), k, b);
    }
    std::printf("%-28s %14.0f %14.0f\n", "sum of the parts", kestravaSum, bareSum);
    bare.Stop();
    kestrava.Stop();
    return 0;
}
