// The cross-check of the window-system benchmarks: a measurement from
// outside that shares no code with them. For each start, one program alone
// on the screen:
//   start    from CreateProcess until its dialog is visible, has answered a
//            WM_NULL, been repainted whole (RedrawWindow with invalidate,
//            erase, update-now and all children) and answered a WM_NULL
//            again;
//   repaint  once the window has settled (1 s later, or --settle MS), the
//            median of 20 such repaints, each timed from before
//            RedrawWindow to the answer of the WM_NULL after it.
// The programs take turns start by start (one unmeasured start of each
// first); the medians over the starts and their ratios to the first program
// are printed, and with three programs or more the start's ratio to the
// second too (two baselines: a bare dialog, and one that makes the reads
// the status needs).
//
//   outside_measure.exe [--starts N] [--settle MS] baseline.exe [baseline2.exe] program.exe [more.exe ...]
//
// (inside tests/wine-session.sh; the commands in docs/developer-guide.md)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRepaintsPerStart = 20;
constexpr DWORD kAnswerMs = 10000;
constexpr auto kGiveUp = std::chrono::seconds(30);
constexpr UINT kWholeRepaint = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN;

double MsSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

double MedianOf(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool Answers(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerMs, &result) != 0;
}

// A visible top-level dialog of the process, or null.
HWND VisibleDialogOf(DWORD processId) {
    for (HWND window = FindWindowExA(nullptr, nullptr, "#32770", nullptr); window != nullptr;
         window = FindWindowExA(nullptr, window, "#32770", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

struct Measured {
    double startMs = -1;
    double repaintMs = -1;
};

Measured StartAndMeasure(const std::string& program, DWORD settleMs) {
    Measured measured;
    PROCESS_INFORMATION process{};
    Clock::time_point started;
    // Wine now and then fails a start before any of the new program has run
    // (ERROR_INTERNAL_ERROR); nothing ran, so such a start is made once more.
    for (int attempt = 0;; ++attempt) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        std::string commandLine = "\"" + program + "\"";
        started = Clock::now();
        if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &process)) {
            break;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt > 0) {
            std::fprintf(stderr, "cannot start %s (error %lu)\n", program.c_str(), error);
            return measured;
        }
    }
    HWND dialog = nullptr;
    while ((dialog = VisibleDialogOf(process.dwProcessId)) == nullptr && Clock::now() - started < kGiveUp) {
        if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    if (dialog != nullptr && Answers(dialog)) {
        RedrawWindow(dialog, nullptr, nullptr, kWholeRepaint);
        if (Answers(dialog)) measured.startMs = MsSince(started);
        Sleep(settleMs);
        std::vector<double> repaints;
        for (int i = 0; i < kRepaintsPerStart; ++i) {
            const Clock::time_point before = Clock::now();
            RedrawWindow(dialog, nullptr, nullptr, kWholeRepaint);
            Answers(dialog);
            repaints.push_back(MsSince(before));
        }
        measured.repaintMs = MedianOf(repaints);
        PostMessageA(dialog, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(process.hProcess, kAnswerMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, kAnswerMs);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return measured;
}

struct Series {
    std::string program;
    std::vector<double> startMs;
    std::vector<double> repaintMs;
};

}  // namespace

int main(int argc, char** argv) {
    int starts = 15;
    DWORD settleMs = 1000;
    std::vector<Series> all;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--starts") == 0 && i + 1 < argc) {
            starts = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--settle") == 0 && i + 1 < argc) {
            settleMs = static_cast<DWORD>(std::max(0, std::atoi(argv[++i])));
        } else {
            all.push_back({argv[i], {}, {}});
        }
    }
    if (all.size() < 2) {
        std::fprintf(stderr, "usage: outside_measure.exe [--starts N] [--settle MS] baseline.exe [baseline2.exe] program.exe "
                             "[more.exe ...]\n");
        return 2;
    }
    // The pointer in a corner, away from every control: no hover look, no tip.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    for (int start = -1; start < starts; ++start) {
        // Each program in turn, the first of a round moving on each time.
        for (size_t k = 0; k < all.size(); ++k) {
            Series& series = all[(k + static_cast<size_t>(start + 1)) % all.size()];
            const Measured measured = StartAndMeasure(series.program, settleMs);
            if (measured.startMs < 0 || measured.repaintMs < 0) {
                std::fprintf(stderr, "%s: no answering dialog\n", series.program.c_str());
                return 1;
            }
            if (start >= 0) {
                series.startMs.push_back(measured.startMs);
                series.repaintMs.push_back(measured.repaintMs);
            }
        }
    }
    const double baseStart = MedianOf(all[0].startMs);
    const double baseRepaint = MedianOf(all[0].repaintMs);
    const bool secondBaseline = all.size() >= 3;
    const double secondStart = MedianOf(all[1].startMs);
    std::printf("medians of %d starts, each program alone (outside measurement)\n", starts);
    std::printf("%-40s %10s %10s %10s %12s %12s\n", "program", "start ms", "/ first", secondBaseline ? "/ second" : "",
                "repaint ms", "/ first");
    for (const Series& series : all) {
        const double s = MedianOf(series.startMs);
        const double r = MedianOf(series.repaintMs);
        char toSecond[16] = "";
        if (secondBaseline) std::snprintf(toSecond, sizeof toSecond, "%.2f", s / secondStart);
        std::printf("%-40s %10.1f %10.2f %10s %12.2f %12.2f\n", series.program.c_str(), s, s / baseStart, toSecond, r,
                    r / baseRepaint);
    }
    return 0;
}
