// A full repaint of Kestrava's main window against the same of a bare dialog
// of the same template: RedrawWindow with invalidate, erase, update-now and
// all children, which returns once the program's thread has painted the
// window and every child, then a WM_NULL answered, by which time the thread
// is back in its message loop and has put the painted window on the screen.
//
// Each program is measured alone on the screen, as a user meets it: started,
// left to settle, measured for some rounds, closed; the two programs take
// turns start by start. (Measured side by side, each paint of the one
// program is still being put on the screen while the other is measured.)
//
// Then where the repaint goes: the dialog's own paint without its children,
// and each visible child on its own (invalidated, erased and painted at
// once), for both programs, with a bare cross-process message for the cost
// of asking another thread at all. Medians over all rounds are printed, and
// the ratio of the full repaints.
//
//   repaint_benchmark.exe [starts] [rounds per start]   (inside
//   tests/wine-session.sh; the programs BareDialog.exe and
//   KestravaStartup.exe lie beside it)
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
// A program just started is still busy for a while after it shows (the
// bare dialog's first 20 repaints, 300 ms after its start, took 1.5 to 2.6
// times as long as the ones after): measure the settled window.
constexpr DWORD kSettleMs = 1000;
constexpr int kUnmeasuredRounds = 3;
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
    std::vector<double> us;
};

struct Program {
    Program(const char* programName, std::string programPath) : name(programName), path(std::move(programPath)) {}

    const char* name;
    std::string path;
    std::vector<double> full;
    std::vector<double> roundTrip;
    std::vector<Part> parts;

    std::vector<double>& PartTimes(const std::string& partName) {
        for (Part& part : parts) {
            if (part.name == partName) return part.us;
        }
        parts.push_back({partName, {}});
        return parts.back().us;
    }

    const Part* Find(const std::string& partName) const {
        for (const Part& part : parts) {
            if (part.name == partName) return &part;
        }
        return nullptr;
    }

    // One start: the program alone, settled, then rounds of measurements.
    bool MeasureOneStart(int rounds) {
        PROCESS_INFORMATION info{};
        if (!kestrava::bench::StartProgram(path, info)) {
            return false;
        }
        KernelHandle process(info.hProcess);
        KernelHandle thread(info.hThread);
        const HWND dialog = kestrava::bench::WaitForVisibleDialog(info.dwProcessId, kGiveUpMs);
        if (dialog == nullptr) {
            std::printf("%s showed no dialog within %lu ms\n", name, kGiveUpMs);
            TerminateProcess(process.Get(), 1);
            return false;
        }
        Sleep(kSettleMs);
        std::vector<std::pair<std::string, HWND>> children;
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            if (!IsWindowVisible(child)) continue;
            char className[32] = {};
            GetClassNameA(child, className, sizeof className);
            char label[64];
            std::snprintf(label, sizeof label, "%d %s", GetDlgCtrlID(child), className);
            children.emplace_back(label, child);
        }
        const auto repaint = [](HWND window, UINT flags) {
            return Microseconds([&] {
                RedrawWindow(window, nullptr, nullptr, flags);
                SendMessageA(window, WM_NULL, 0, 0);
            });
        };
        // Unmeasured rounds first: whatever is made on first use is made.
        for (int round = -kUnmeasuredRounds; round < rounds; ++round) {
            const double fullUs = repaint(dialog, kFullRepaint);
            const double roundTripUs = Microseconds([&] { SendMessageA(dialog, WM_NULL, 0, 0); });
            const double dialogUs = repaint(dialog, kDialogOnly);
            std::vector<double> childUs;
            for (const auto& child : children) childUs.push_back(repaint(child.second, kFullRepaint));
            if (round < 0) continue;
            full.push_back(fullUs);
            roundTrip.push_back(roundTripUs);
            PartTimes("dialog alone").push_back(dialogUs);
            for (size_t i = 0; i < children.size(); ++i) PartTimes(children[i].first).push_back(childUs[i]);
        }
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        if (WaitForSingleObject(process.Get(), 10000) != WAIT_OBJECT_0) {
            TerminateProcess(process.Get(), 1);
            WaitForSingleObject(process.Get(), 10000);
        }
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    Program bare("bare dialog", BesideThisProgram("BareDialog.exe"));
    Program kestrava("Kestrava", BesideThisProgram("KestravaStartup.exe"));
    // The pointer away from the window: no hover, no tip.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    for (int start = 0; start < starts; ++start) {
        Program* order[2] = {&bare, &kestrava};
        if (start % 2 != 0) std::swap(order[0], order[1]);
        for (Program* program : order) {
            if (!program->MeasureOneStart(rounds)) return 1;
        }
    }

    const double bareFull = Median(bare.full);
    const double kestravaFull = Median(kestrava.full);
    std::printf("full repaint (median of %d starts x %d rounds)   bare dialog %8.0f us   Kestrava %8.0f us   "
                "Kestrava / bare %.2f\n\n",
                starts, rounds, bareFull, kestravaFull, kestravaFull / bareFull);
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
    return 0;
}
