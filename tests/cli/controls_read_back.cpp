/*
 * Gives tests readings that do not come from the programs under test. RegQuery runs reg.exe and
 * cuts its answer down to the type and the data, or returns a short word for a failure;
 * LocalDateFromToday shifts the local clock by whole days. Both return plain strings, so that a
 * test can join and compare them directly.
 */
#include "tests/cli/controls_read_back.h"

#include <windows.h>

#include "tests/cli/kestravac_runner.h"

namespace kestrava::test {

std::string RegQuery(const char* name) {
    wchar_t system[MAX_PATH];
    if (GetSystemDirectoryW(system, MAX_PATH) == 0) {
        return "no system folder";
    }
    const KestravacRun query = RunConsoleProgram(
        std::wstring(system) + L"\\reg.exe",
        {"query", "HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate", "/v", name, "/reg:64"});
    // Any non-zero exit code reads as "absent", whatever made reg.exe fail.
    if (query.exitCode != 0) {
        return "absent";
    }
    // "    Name    REG_SZ    data"
    const std::string out = query.Out();
    // The space ends the name, so "DeferFeatureUpdates" cannot match the start of
    // "DeferFeatureUpdatesPeriodInDays".
    const std::size_t at = out.find(std::string(name) + " ");
    if (at == std::string::npos) {
        return "unreadable: " + out;
    }
    std::string line = out.substr(at + std::char_traits<char>::length(name));
    line = line.substr(0, line.find('\n'));
    std::string words;
    std::size_t i = 0;
    // The type, then the data as it stands (which may hold spaces).
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t typeEnd = line.find(' ', i);
    words = line.substr(i, typeEnd - i);
    i = typeEnd;
    while (i < line.size() && line[i] == ' ') ++i;
    std::string data = line.substr(i);
    while (!data.empty() && (data.back() == ' ' || data.back() == '\r')) data.pop_back();
    return words + " " + data;
}

std::string LocalDateFromToday(int nDays) {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    local.wHour = 12;  // away from any midnight
    FILETIME file{};
    SystemTimeToFileTime(&local, &file);
    ULARGE_INTEGER ticks;
    ticks.LowPart = file.dwLowDateTime;
    ticks.HighPart = file.dwHighDateTime;
    // FILETIME counts units of 100 ns, so a day is 86400 * 10000000 of them. A negative nDays
    // wraps when cast to unsigned, and the wrapping addition then subtracts: -28 goes back 28
    // days.
    ticks.QuadPart += static_cast<ULONGLONG>(static_cast<LONGLONG>(nDays) * 86400LL * 10000000LL);
    file.dwLowDateTime = ticks.LowPart;
    file.dwHighDateTime = ticks.HighPart;
    SYSTEMTIME shifted{};
    FileTimeToSystemTime(&file, &shifted);
    char text[16];
    const auto two = [](char* at, unsigned value) {
        at[0] = static_cast<char>('0' + value / 10 % 10);
        at[1] = static_cast<char>('0' + value % 10);
    };
    two(text, shifted.wYear / 100);
    two(text + 2, shifted.wYear % 100);
    text[4] = '-';
    two(text + 5, shifted.wMonth);
    text[7] = '-';
    two(text + 8, shifted.wDay);
    text[10] = '\0';
    return text;
}

}  // namespace kestrava::test
