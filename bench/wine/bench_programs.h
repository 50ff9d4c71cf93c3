// Starting a program of the window-system benchmarks and finding its dialog,
// shared by the start-up and repaint benchmarks.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace kestrava::bench {

// A program beside the benchmark's own executable.
inline std::string BesideThisProgram(const char* name) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder + name;
}

// Starts a program, its path as the whole command line; startedAt, where
// given, is taken just before the start that succeeded. Wine now and then
// fails a start before any of the new program has run (CreateProcess gives
// ERROR_INTERNAL_ERROR); nothing ran, so such a start is made once more.
inline bool StartProgram(const std::string& program, PROCESS_INFORMATION& info, LARGE_INTEGER* startedAt = nullptr) {
    for (int attempt = 0;; ++attempt) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        std::string commandLine = "\"" + program + "\"";
        if (startedAt != nullptr) QueryPerformanceCounter(startedAt);
        if (CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &info)) {
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt > 0) {
            std::printf("cannot start %s (error %lu)\n", program.c_str(), error);
            return false;
        }
    }
}

namespace detail {

struct DialogSearch {
    DWORD processId;
    HWND found;
};

inline BOOL CALLBACK FindVisibleDialog(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<DialogSearch*>(lParam);
    // The owner first: each question about another process's window is a
    // round trip to the wine server, which the starting program needs too.
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::string(className) != "#32770") return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace detail

// The first visible dialog of a process, waited for up to giveUpMs; null
// when none showed in time.
inline HWND WaitForVisibleDialog(DWORD processId, DWORD giveUpMs) {
    detail::DialogSearch search{processId, nullptr};
    const ULONGLONG deadline = GetTickCount64() + giveUpMs;
    while (search.found == nullptr && GetTickCount64() < deadline) {
        EnumWindows(detail::FindVisibleDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) Sleep(1);
    }
    return search.found;
}

}  // namespace kestrava::bench
