/*
 * Starts a program under Wine through the host's shell, so that its stderr lands in a file, and
 * turns the Wine log found there into a list of reported events. RunWithEventTrace waits for the
 * end and hands back exit code, stdout and log; TracedStart returns at once and reads its log file
 * whenever asked. Both go through SpawnOnHost, which needs a Wine export and fails where that is
 * absent. Parsing works on plain text, so it can be applied to a log from either way.
 */
#include "tests/e2e/event_trace.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace kestrava::e2e {

namespace {

constexpr char kWineLoader[] = "/usr/lib/wine/wine64";
constexpr char kTraceChannels[] = "WINEDEBUG=fixme+advapi,+eventlog";
// Longer than any program run of the tests; a hung one is ended.
constexpr char kRunTimeoutSeconds[] = "120";

using UnixSpawn = LONG(WINAPI*)(char* const argv[], int wait);
using UnixFileName = char*(CDECL*)(const wchar_t*);

// The Unix path of a Windows path (Wine's own export); empty off Wine.
std::string UnixPath(const std::wstring& path) {
    // Looked up at run time, because Windows' own kernel32 has no such export and a static import
    // would keep the program from loading there.
    const auto convert = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) {
        return "";
    }
    char* name = convert(path.c_str());
    if (name == nullptr) {
        return "";
    }
    // Copied first, because the buffer comes from the process heap and is freed on the next line.
    std::string unixPath(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return unixPath;
}

// Runs argv on the host; waits for its end when wait is set. False when it
// could not be started.
bool SpawnOnHost(std::vector<std::string> arguments, bool wait) {
    // The arguments are taken by value because argv needs writable characters. Its pointers lead
    // into those strings, so the vector must not change between here and the call.
    const auto spawn = reinterpret_cast<UnixSpawn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
    if (spawn == nullptr) {
        return false;
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    // The spawn call gets no count; the null pointer marks the end of the list.
    argv.push_back(nullptr);
    return spawn(argv.data(), wait ? 1 : 0) == 0;
}

std::wstring TempFileName(const wchar_t* prefix) {
    wchar_t folder[MAX_PATH];
    wchar_t name[MAX_PATH];
    // With 0 as the number, GetTempFileNameW picks a unique name and also creates the empty file,
    // so the name is taken from then on.
    if (::GetTempPathW(MAX_PATH, folder) == 0 || ::GetTempFileNameW(folder, prefix, 0, name) == 0) {
        return L"";
    }
    return name;
}

std::string ReadWholeFile(const std::wstring& path) {
    std::string text;
    // Shares reading, writing and deleting, so that a log can be read while its writer still has
    // it open. A file that cannot be opened gives the same empty text as an empty file.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return text;
    }
    char buffer[4096];
    DWORD dwRead = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &dwRead, nullptr) && dwRead > 0) {
        text.append(buffer, dwRead);
    }
    ::CloseHandle(file);
    return text;
}

// For failure messages only: each UTF-16 unit outside ASCII becomes one '?', so a surrogate pair
// shows as two.
std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (const wchar_t c : text) {
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return narrow;
}

// The string inside debugstr_w's L"...", unescaped.
std::string Unescape(const std::string& quoted) {
    std::string text;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is. Otherwise the
        // next character is consumed too, so an escaped backslash yields one backslash and does
        // not start another escape.
        if (quoted[i] == '\\' && i + 1 < quoted.size()) {
            const char next = quoted[++i];
            text += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
        } else {
            text += quoted[i];
        }
    }
    return text;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const TracedEvent& event) {
    os << "{type " << event.type << ", ID 0x" << std::hex << event.messageId << std::dec << ", "
       << event.stringCount << " strings:";
    // Strings and channels run in parallel, and ParseEventTrace adds to both together; an event
    // built by hand must do the same. The numbers shown start at 1.
    for (std::size_t i = 0; i < event.strings.size(); ++i) {
        os << " [" << (i + 1) << " " << event.channels[i] << "] \"" << event.strings[i] << "\"";
    }
    return os << "}";
}

// A call line opens a new event, and the string lines after it are added to the latest one. String
// lines before the first call are dropped.
std::vector<TracedEvent> ParseEventTrace(const std::string& log) {
    std::vector<TracedEvent> events;
    std::istringstream lines(log);
    std::string line;
    constexpr char kCall[] = ":fixme:advapi:ReportEventW (";
    while (std::getline(lines, line)) {
        if (const std::size_t call = line.find(kCall); call != std::string::npos) {
            // (handle,0xTYPE,0xCATEGORY,0xEVENTID,SID,0xCOUNT,0xDATASIZE,STRINGS,DATA): stub
            std::vector<std::string> arguments;
            // The minus 1 leaves out the terminating null that sizeof counts, so the list starts
            // right after the opening bracket.
            std::istringstream list(line.substr(call + sizeof kCall - 1));
            std::string argument;
            while (std::getline(list, argument, ',')) {
                arguments.push_back(argument);
            }
            // The string count at index 5 is the last field used, so a line cut off before it is
            // skipped.
            if (arguments.size() < 6) {
                continue;
            }
            TracedEvent event;
            event.type = static_cast<unsigned>(std::strtoul(arguments[1].c_str(), nullptr, 16));
            event.messageId = std::strtoul(arguments[3].c_str(), nullptr, 16);
            // Text that is no number converts to 0 and so counts as no SID, just like a printed
            // zero.
            event.bUserSid = std::strtoull(arguments[4].c_str(), nullptr, 16) != 0;
            event.stringCount = static_cast<unsigned>(std::strtoul(arguments[5].c_str(), nullptr, 16));
            events.push_back(event);
            continue;
        }
        for (const char* channel : {"trace", "warn", "err"}) {
            const std::string marker = std::string(":") + channel + ":eventlog:ReportEventW L\"";
            const std::size_t at = line.find(marker);
            if (at == std::string::npos || events.empty()) {
                continue;
            }
            std::string quoted = line.substr(at + marker.size());
            // The carriage return goes first, since it would hide the closing quote. Both go
            // before unescaping: a\"b" loses its last quote, then becomes a"b.
            if (!quoted.empty() && quoted.back() == '\r') {
                quoted.pop_back();
            }
            if (!quoted.empty() && quoted.back() == '"') {
                quoted.pop_back();
            }
            events.back().strings.push_back(Unescape(quoted));
            events.back().channels.push_back(channel);
        }
    }
    return events;
}

// Looser than ParseEventTrace: a cut-off call or a lone string line counts too, which suits a
// check that nothing was reported.
bool TouchesEventLog(const std::string& log) {
    return log.find(":advapi:RegisterEventSource") != std::string::npos ||
           log.find("ReportEventW") != std::string::npos;
}

std::ostream& operator<<(std::ostream& os, const TracedRun& run) {
    return os << "exit code " << run.exitCode << "\n--- stdout\n" << run.out << "--- stderr and Wine's log\n" << run.log;
}

TracedRun RunWithEventTrace(const std::wstring& program, const std::vector<const char*>& arguments) {
    TracedRun run;
    const std::wstring out = TempFileName(L"kto");
    const std::wstring log = TempFileName(L"ktl");
    const std::wstring code = TempFileName(L"ktc");
    // An empty exit code file later means that no code was written, and exitCode then keeps its
    // -1.
    if (out.empty() || log.empty() || code.empty()) {
        run.log = "no temporary files";
        return run;
    }
    // The paths reach the script as arguments, never as script text.
    std::vector<std::string> argv = {
        "/bin/sh", "-c",
        std::string("out=$1; log=$2; code=$3; shift 3; ") + kTraceChannels + " timeout " + kRunTimeoutSeconds +
            " \"$@\" >\"$out\" 2>\"$log\"; echo $? >\"$code\"",
        "sh", UnixPath(out), UnixPath(log), UnixPath(code), kWineLoader, UnixPath(program)};
    for (const char* argument : arguments) {
        argv.emplace_back(argument);
    }
    // The word sh after the script becomes $0, so the three files are $1 to $3, and after shift 3
    // the loader, program and arguments remain as "$@". The exit code travels through its own file
    // because the shell itself ends with the status of the echo.
    if (!SpawnOnHost(argv, true)) {
        run.log = "could not start the host's shell";
    } else {
        run.out = ReadWholeFile(out);
        run.log = ReadWholeFile(log);
        const std::string exitCode = ReadWholeFile(code);
        if (!exitCode.empty()) {
            // The file holds a line such as "3" and a newline, and atoi stops at the newline. A
            // run ended by timeout gives 124.
            run.exitCode = std::atoi(exitCode.c_str());
        }
    }
    ::DeleteFileW(out.c_str());
    ::DeleteFileW(log.c_str());
    ::DeleteFileW(code.c_str());
    return run;
}

TracedStart::~TracedStart() {
    if (!m_log.empty()) {
        ::DeleteFileW(m_log.c_str());
    }
}

::testing::AssertionResult TracedStart::Start(const std::wstring& program) {
    // Kept in the member before anything starts, so that the destructor removes the file even when
    // the start fails.
    m_log = TempFileName(L"ktw");
    // Needs a full path: C:\t\a.exe gives C:\t, but without a backslash the whole name would be
    // taken as the folder.
    const std::wstring folder = program.substr(0, program.find_last_of(L'\\'));
    if (m_log.empty()) {
        return ::testing::AssertionFailure() << "no temporary file";
    }
    std::vector<std::string> argv = {
        "/bin/sh", "-c", std::string("cd \"$1\" || exit 1; log=$2; shift 2; ") + kTraceChannels + " exec \"$@\" 2>\"$log\"",
        "sh", UnixPath(folder), UnixPath(m_log), kWineLoader, UnixPath(program)};
    // The script ends in exec, so the loader replaces the shell. Without waiting, success means
    // only that the shell was started; a failing cd or loader does not show here.
    if (!SpawnOnHost(argv, false)) {
        return ::testing::AssertionFailure() << "could not start " << Narrow(program) << " through the host's shell";
    }
    return ::testing::AssertionSuccess();
}

// Gives what has been written so far, and an empty text before Start.
std::string TracedStart::Log() const {
    return ReadWholeFile(m_log);
}

}  // namespace kestrava::e2e
