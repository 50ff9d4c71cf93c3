// kestravac's history over a busy machine's logs, under Wine (or Windows):
// the reader fed through its function table (update/eventlog/
// change_history_reader.h), as the test programs feed it, with the 100,000
// records of bench/history_log.h (about 20 MB) as both the System and the
// Application log, handed over as ReadEventLogW hands them: as many whole
// records as the caller's buffer takes, the size needed where one does not
// fit. Each round, interleaved:
//   reads:    only the reads of both logs through the same functions, each
//             record's length walked (the least any reader does);
//   history:  ReadChangeHistory and the text kestravac prints of it;
//   json:     the same with the JSON kestravac prints.
// Reported: the best round's time of each and its ratio to the reads; how
// far each log was read (the scan's record limit is what ends it: 50,000 of
// the 100,000); the process's peak memory, before and after; and a last
// run whose reads each take 40 ms, which the scan's time limit (3 s) ends.
//
//   history_benchmark.exe [rounds]     (inside tests/wine-session.sh)
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/history_log.h"
#include "cli/history_format.h"
#include "update/eventlog/change_history_reader.h"

namespace {

using kestrava::ChangeHistory;
using kestrava::EventLogFunctions;

const kestrava::bench::HistoryLog* g_log = nullptr;
std::size_t g_next = 0;  // the next record's index
DWORD g_msPerRead = 0;
const HANDLE kLogHandle = reinterpret_cast<HANDLE>(0x4C4F47);

HANDLE WINAPI OpenLog(LPCWSTR, LPCWSTR) {
    g_next = 0;
    return kLogHandle;
}

BOOL WINAPI ReadLog(HANDLE, DWORD, DWORD, LPVOID buffer, DWORD cb, DWORD* cbRead, DWORD* cbNeeded) {
    const auto& offsets = g_log->offsets;
    *cbRead = 0;
    *cbNeeded = 0;
    if (g_next >= offsets.size()) {
        SetLastError(ERROR_HANDLE_EOF);
        return FALSE;
    }
    const auto end = [](std::size_t i) { return i + 1 < g_log->offsets.size() ? g_log->offsets[i + 1] : g_log->bytes.size(); };
    if (end(g_next) - offsets[g_next] > cb) {
        *cbNeeded = static_cast<DWORD>(end(g_next) - offsets[g_next]);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::size_t last = g_next;
    while (last + 1 < offsets.size() && end(last + 1) - offsets[g_next] <= cb) {
        ++last;
    }
    const std::size_t size = end(last) - offsets[g_next];
    std::memcpy(buffer, g_log->bytes.data() + offsets[g_next], size);
    *cbRead = static_cast<DWORD>(size);
    g_next = last + 1;
    if (g_msPerRead != 0) {
        Sleep(g_msPerRead);
    }
    return TRUE;
}

BOOL WINAPI CloseLog(HANDLE) {
    return TRUE;
}

constexpr EventLogFunctions kFakeLogs{&OpenLog, &ReadLog, &CloseLog, &GetTickCount64};

double Seconds() {
    LARGE_INTEGER counter;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return double(counter.QuadPart) / double(frequency.QuadPart);
}

std::uint32_t UnixNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const ULONGLONG ticks = ULARGE_INTEGER{{now.dwLowDateTime, now.dwHighDateTime}}.QuadPart;
    return static_cast<std::uint32_t>((ticks - 116444736000000000ULL) / 10000000);
}

// The process's peak working set and peak committed memory, in MB.
void PrintPeakMemory(const char* when) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) {
        std::printf("peak memory %s: not known (error %lu)\n", when, GetLastError());
        return;
    }
    std::printf("peak memory %s: working set %.1f MB, committed %.1f MB (now %.1f MB, %.1f MB)\n", when,
                double(counters.PeakWorkingSetSize) / 1e6, double(counters.PeakPagefileUsage) / 1e6,
                double(counters.WorkingSetSize) / 1e6, double(counters.PagefileUsage) / 1e6);
}

// The reads alone: both logs, each record's length walked.
std::size_t ReadsOnly() {
    static BYTE buffer[64 * 1024];
    std::vector<BYTE> large;
    std::size_t nRecords = 0;
    for (int log = 0; log < 2; ++log) {
        const HANDLE handle = kFakeLogs.open(nullptr, L"System");
        BYTE* into = buffer;
        DWORD cb = sizeof(buffer);
        for (;;) {
            DWORD cbRead = 0;
            DWORD cbNeeded = 0;
            if (!kFakeLogs.read(handle, EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ, 0, into, cb, &cbRead,
                                &cbNeeded)) {
                if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
                large.resize(cbNeeded);
                into = large.data();
                cb = cbNeeded;
                continue;
            }
            for (DWORD at = 0; at + 4 <= cbRead;) {
                DWORD length;
                std::memcpy(&length, into + at, 4);
                if (length == 0) break;
                at += length;
                ++nRecords;
            }
        }
        kFakeLogs.close(handle);
    }
    return nRecords;
}

void PrintSearches(const ChangeHistory& history) {
    for (const kestrava::LogSearch& search : history.searches) {
        std::printf("  %-11s %6zu records scanned, limit reached: %s%s%s\n", search.logName.c_str(), search.nScanned,
                    search.bLimitReached ? "yes" : "no", search.problem.empty() ? "" : ", problem: ",
                    search.problem.c_str());
    }
    std::printf("  %zu entries\n", history.entries.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    PrintPeakMemory("at start");
    const kestrava::bench::HistoryLog log = kestrava::bench::MakeHistoryLog(UnixNow());
    g_log = &log;
    std::printf("log: %zu records, %.1f MB, as both the System and the Application log\n", log.offsets.size(),
                double(log.bytes.size()) / 1e6);
    PrintPeakMemory("with the log made");

    double best[3] = {1e9, 1e9, 1e9};
    std::size_t outputBytes[3] = {};
    ChangeHistory last;
    for (int round = 0; round < rounds; ++round) {
        double start = Seconds();
        outputBytes[0] = ReadsOnly();
        best[0] = std::min(best[0], Seconds() - start);

        start = Seconds();
        last = kestrava::ReadChangeHistory(30, kFakeLogs);
        outputBytes[1] = kestrava::cli::FormatHistoryText(last).size();
        best[1] = std::min(best[1], Seconds() - start);

        start = Seconds();
        const ChangeHistory again = kestrava::ReadChangeHistory(30, kFakeLogs);
        outputBytes[2] = kestrava::cli::FormatHistoryJson(again).size();
        best[2] = std::min(best[2], Seconds() - start);
    }
    std::printf("\nbest of %d rounds:\n", rounds);
    std::printf("  reads     %8.1f ms  (%zu records walked)\n", best[0] * 1e3, outputBytes[0]);
    std::printf("  history   %8.1f ms  %5.2f x the reads  (%zu bytes of text)\n", best[1] * 1e3, best[1] / best[0],
                outputBytes[1]);
    std::printf("  json      %8.1f ms  %5.2f x the reads  (%zu bytes of JSON)\n", best[2] * 1e3, best[2] / best[0],
                outputBytes[2]);
    PrintSearches(last);
    PrintPeakMemory("after the rounds");

    // Reads of 40 ms each: the time limit ends each log's search.
    g_msPerRead = 40;
    const double start = Seconds();
    const ChangeHistory slow = kestrava::ReadChangeHistory(30, kFakeLogs);
    std::printf("\nreads of %lu ms each: %.0f ms for both logs\n", g_msPerRead, (Seconds() - start) * 1e3);
    PrintSearches(slow);
    return 0;
}
