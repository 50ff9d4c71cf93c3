/*
 * Points the machine-wide http open command at the recorder program for the lifetime of one
 * RecordingBrowser, and reads back what the recorder wrote. The constructor empties the record,
 * saves the old command and writes the new one; the destructor undoes this. In between, the
 * queries poll the record file, whose complete lines are parsed into openings, and the process
 * list, which shows whether a recorder is still at work.
 */
#include "tests/e2e/address_opening.h"

#include <tlhelp32.h>

#include <chrono>
#include <cstdio>

#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/kestrava_app_driver.h"

namespace kestrava::e2e {
namespace {

constexpr wchar_t kHandlerKey[] = L"Software\\Classes\\http\\shell\\open\\command";

// Used both to build the handler command and to spot the recorder in the process list, so the two
// always agree.
constexpr wchar_t kRecorderName[] = L"address_recorder.exe";

// The complete lines of the record ("parent\tcommand line\n").
std::vector<std::string> CompleteLines(const std::wstring& file) {
    // Text after the last newline is left out, as the recorder may still be writing it:
    // "a.exe\tx\nb.e" gives the single line "a.exe\tx".
    std::vector<std::string> lines;
    FILE* in = _wfopen(file.c_str(), L"rb");
    if (in == nullptr) {
        return lines;
    }
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
        text.append(buffer, got);
    }
    std::fclose(in);
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// Splits at the first tab only, so later tabs stay in the command line: "a.exe\tx\ty" gives
// "a.exe" and "x\ty". A line without a tab becomes the parent.
OpenedAddress Parse(const std::string& line) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) {
        return OpenedAddress{line, ""};
    }
    return OpenedAddress{line.substr(0, tab), line.substr(tab + 1)};
}

bool RecorderRunning() {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return true;  // cannot tell: not settled
    }
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the structure's size is set beforehand.
    entry.dwSize = sizeof entry;
    bool running = false;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more && !running; more = ::Process32NextW(snapshot, &entry)) {
        running = ::lstrcmpiW(entry.szExeFile, kRecorderName) == 0;
    }
    ::CloseHandle(snapshot);
    return running;
}

std::optional<std::wstring> ReadDefault() {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kHandlerKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    wchar_t value[2048] = {};
    // One character is held back because the registry may return a string without its terminator;
    // the zeroed last element then ends it.
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    const LONG read = ::RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    ::RegCloseKey(key);
    if (read != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(value);
}

bool WriteDefault(const std::wstring& command) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kHandlerKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    // The byte count of a REG_SZ value includes the terminator: 3 characters make (3 + 1) * 2 = 8
    // bytes.
    const LONG written =
        ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                         static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    return written == ERROR_SUCCESS;
}

}  // namespace

RecordingBrowser::RecordingBrowser() : m_recordFile(BesideThisProgram(L"opened.txt")) {
    Clear();
    // Has to be read before the next line overwrites it.
    m_previousCommand = ReadDefault();
    // The quotes keep a path with spaces in one piece; the shell puts the address in place of %1.
    m_installed = WriteDefault(L"\"" + BesideThisProgram(kRecorderName) + L"\" \"%1\"");
}

RecordingBrowser::~RecordingBrowser() {
    if (m_previousCommand) {
        WriteDefault(*m_previousCommand);
    } else {
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kHandlerKey);
    }
    Clear();
}

void RecordingBrowser::Clear() const {
    ::DeleteFileW(m_recordFile.c_str());
}

bool RecordingBrowser::WasStarted() const {
    return ::GetFileAttributesW(m_recordFile.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<OpenedAddress> RecordingBrowser::WaitForOpening() const {
    std::vector<std::string> lines;
    // The lines of the last poll are kept, so the front one is there once the wait succeeds.
    if (!WaitUntil([&] { return !(lines = CompleteLines(m_recordFile)).empty(); }, std::chrono::seconds(30))) {
        return std::nullopt;
    }
    return Parse(lines.front());
}

std::vector<OpenedAddress> RecordingBrowser::Openings() const {
    std::vector<OpenedAddress> openings;
    for (const std::string& line : CompleteLines(m_recordFile)) {
        openings.push_back(Parse(line));
    }
    return openings;
}

bool RecordingBrowser::WaitUntilNoneRunning() const {
    return WaitUntil([] { return !RecorderRunning(); }, std::chrono::seconds(30));
}

}  // namespace kestrava::e2e
