// Start-up time of Kestrava against two baselines of the same template, in
// the same Wine prefix: a bare dialog, and the job's limit (the bare dialog
// that first makes the reads the status needs). From CreateProcess to the first painted
// window on the screen, that is until the program's dialog is visible, a
// synchronous repaint of what is still unpainted in it and its controls
// (RedrawWindow with RDW_UPDATENOW, which waits for the program's thread to
// paint) has returned, and a WM_NULL has been answered: the thread is back
// in its message loop, where it puts the painted window on the screen.
//
// Kestrava is measured twice, with its version server (127.0.0.1 on the
// port it was built for) absent, and with one that accepts the connection
// and never answers. Runs of the four are interleaved; the median and the
// best of each, and the ratios of the medians to both baselines, are
// printed.
//
//   startup_benchmark.exe [runs] [earlier.exe]
//
// (inside tests/wine-session.sh; the programs BareDialog.exe,
// JobLimitDialog.exe and KestravaStartup.exe lie beside it). With earlier.exe, an earlier build of
// KestravaStartup.exe, it is measured in the same rounds, so a change is
// compared under the same load.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench_programs.h"
#include "common/win32_handles.h"
#include "loopback_http_server.h"

namespace {

using kestrava::KernelHandle;
using kestrava::bench::BesideThisProgram;

constexpr unsigned short kVersionServerPort = KESTRAVA_STARTUP_BENCH_PORT;
constexpr DWORD kGiveUpMs = 30000;

// Seconds from start to first painted window, or a negative value when the
// program showed no dialog in time.
double TimeToFirstPaint(const std::string& program) {
    LARGE_INTEGER frequency, start, painted;
    QueryPerformanceFrequency(&frequency);
    PROCESS_INFORMATION info{};
    if (!kestrava::bench::StartProgram(program, info, &start)) {
        return -1;
    }
    KernelHandle process(info.hProcess);
    KernelHandle thread(info.hThread);

    const HWND dialog = kestrava::bench::WaitForVisibleDialog(info.dwProcessId, kGiveUpMs);
    double seconds = -1;
    if (dialog != nullptr) {
        RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        SendMessageA(dialog, WM_NULL, 0, 0);
        QueryPerformanceCounter(&painted);
        seconds = double(painted.QuadPart - start.QuadPart) / double(frequency.QuadPart);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
    if (WaitForSingleObject(process.Get(), 10000) != WAIT_OBJECT_0) {
        TerminateProcess(process.Get(), 1);
        WaitForSingleObject(process.Get(), 10000);
    }
    return seconds;
}

struct Variant {
    const char* name;
    std::string program;
    bool silentServer;
    std::vector<double> seconds;

    double Median() const {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    double Best() const { return seconds.empty() ? 0 : *std::min_element(seconds.begin(), seconds.end()); }
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);

    std::vector<Variant> variants = {
        {"bare dialog", BesideThisProgram("BareDialog.exe"), false, {}},
        {"job's limit", BesideThisProgram("JobLimitDialog.exe"), false, {}},
        {"Kestrava, server absent", BesideThisProgram("KestravaStartup.exe"), false, {}},
        {"Kestrava, server silent", BesideThisProgram("KestravaStartup.exe"), true, {}},
    };
    if (argc > 2) {
        variants.push_back({"earlier, server absent", argv[2], false, {}});
        variants.push_back({"earlier, server silent", argv[2], true, {}});
    }
    // One unmeasured start of each first: the prefix's first process start
    // loads fonts and libraries the later ones find ready.
    for (int run = -1; run < runs; ++run) {
        for (Variant& v : variants) {
            double seconds;
            if (v.silentServer) {
                kestrava::test::HttpReply never;
                never.answer = false;
                KernelHandle neverSet(CreateEventA(nullptr, TRUE, FALSE, nullptr));
                never.holdUntil = neverSet.Get();
                kestrava::test::LoopbackHttpServer server(never, kVersionServerPort);
                seconds = TimeToFirstPaint(v.program);
            } else {
                seconds = TimeToFirstPaint(v.program);
            }
            if (seconds < 0) {
                std::printf("%s: no painted window within %lu ms\n", v.name, kGiveUpMs);
                return 1;
            }
            if (run >= 0) v.seconds.push_back(seconds);
        }
    }

    std::printf("%-26s %10s %10s\n", "program", "median ms", "best ms");
    for (const Variant& v : variants) std::printf("%-26s %10.1f %10.1f\n", v.name, v.Median() * 1e3, v.Best() * 1e3);
    // Kestrava's rows against each baseline: the bare dialog, then the job's
    // limit, whose reads no program showing the status can leave out.
    for (std::size_t base = 0; base < 2; ++base) {
        const double baseline = variants[base].Median();
        std::printf("%s / %s:", base == 0 ? "\nratios of the medians" : "ratios of the medians", variants[base].name);
        for (std::size_t k = 2; k < variants.size(); ++k) {
            std::printf("%s %s %.2f", k == 2 ? "" : ",", variants[k].name, variants[k].Median() / baseline);
        }
        std::printf("\n");
    }
    std::printf("silent / absent %.2f; job's limit / bare dialog %.2f (%d runs each)\n",
                variants[3].Median() / variants[2].Median(), variants[1].Median() / variants[0].Median(), runs);
    WSACleanup();
    return 0;
}
