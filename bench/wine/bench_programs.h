// Starting a program of the window-system benchmarks and finding its dialog,
// shared by the start-up and repaint benchmarks.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

#include "common/wide_text.h"
#include "tests/support/process_start.h"

namespace kestrava::bench {

// A program beside the benchmark's own executable.
inline std::string BesideThisProgram(const char* name) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder + name;
}

// Starts a program, its path as the whole command line, through the tests'
// start (which makes a start once more where Wine failed it before any of
// the program ran); startedAt, where given, is taken just before the start
// that succeeded.
inline bool StartProgram(const std::string& program, PROCESS_INFORMATION& info, LARGE_INTEGER* startedAt = nullptr) {
    const std::wstring path = kestrava::WidenAnsi(program.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (kestrava::test::StartProcess(path, L"\"" + path + L"\"", FALSE, 0, nullptr, startup, info, startedAt)) {
        return true;
    }
    std::printf("cannot start %s (error %lu)\n", program.c_str(), GetLastError());
    return false;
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
