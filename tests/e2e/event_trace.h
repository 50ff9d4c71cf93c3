// What a program reports to the event log, read from Wine's debug output.
// Wine keeps no event log: its ReportEventW prints each call on the advapi
// channel (type, category, ID, user SID, string count) and each insertion
// string on the eventlog channel, as trace, warn or err by the event's
// type. That output goes to the Unix stderr of the Wine process, which a
// Windows parent cannot catch through a pipe, so the program is started
// through the host's shell with WINEDEBUG set and its stderr in a file.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kestrava::e2e {

// One ReportEventW call.
struct TracedEvent {
    unsigned type = 0;                  // EVENTLOG_ERROR_TYPE, _WARNING_TYPE, _INFORMATION_TYPE
    unsigned long messageId = 0;        // with the severity bits
    bool bUserSid = false;              // a user SID was given
    unsigned stringCount = 0;           // as ReportEventW was told
    std::vector<std::string> strings;   // as printed (debugstr_w unescaped)
    std::vector<std::string> channels;  // "trace", "warn" or "err", one per string
};
std::ostream& operator<<(std::ostream& os, const TracedEvent& event);

// The ReportEventW calls in a Wine debug log, in order.
std::vector<TracedEvent> ParseEventTrace(const std::string& log);
// Whether the log shows any use of the event log (a source registered or
// an event reported).
bool TouchesEventLog(const std::string& log);

// A console program run to its end with the event-log channels on.
struct TracedRun {
    int exitCode = -1;
    std::string out;  // its stdout
    std::string log;  // its stderr, Wine's debug lines among it
    std::vector<TracedEvent> Events() const { return ParseEventTrace(log); }
};
std::ostream& operator<<(std::ostream& os, const TracedRun& run);

TracedRun RunWithEventTrace(const std::wstring& program, const std::vector<const char*>& arguments);

// A window program started the same way (in its own folder), left running.
// The log file is read on demand; the process is found by the caller (a
// shell stands between).
class TracedStart {
public:
    TracedStart() = default;
    ~TracedStart();
    TracedStart(const TracedStart&) = delete;
    TracedStart& operator=(const TracedStart&) = delete;

    ::testing::AssertionResult Start(const std::wstring& program);
    std::string Log() const;

private:
    std::wstring m_log;
};

}  // namespace kestrava::e2e
