#include "update/eventlog/change_history_reader.h"

#include <sddl.h>

#include <string>
#include <utility>
#include <vector>

#include "common/account_name.h"
#include "common/ascii_text.h"
#include "common/civil_time.h"
#include "common/system_error_text.h"
#include "common/win32_handles.h"
#include "update/service/service_handle.h"
#include "update/service/update_service_name.h"

namespace kestrava {

namespace {

// Enough for many records at a time; one record may ask for more, up to
// the largest a record can be.
constexpr DWORD kReadBufferBytes = 64 * 1024;
constexpr DWORD kLargestRecordBytes = 1024 * 1024;
// DOMAIN\name: each part is at most 256 characters.
constexpr std::size_t kAccountNameChars = 2 * 256 + 2;

std::int64_t Now() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return UnixSecondsFromFileTime(ULARGE_INTEGER{{now.dwLowDateTime, now.dwHighDateTime}}.QuadPart);
}

// The minutes of times in this machine's local time, by its time zone's
// rules, read once: each read of them is a read of the registry, which for
// a history of thousands of entries cost more than reading the logs.
class LocalMinutes {
public:
    LocalMinutes() : m_bZoneKnown(GetTimeZoneInformation(&m_zone) != TIME_ZONE_ID_INVALID) {}

    std::string Of(std::int64_t time) const {
        ULARGE_INTEGER ticks;
        ticks.QuadPart = static_cast<ULONGLONG>(time * kFileTimeTicksPerSecond + kUnixEpochAsFileTime);
        const FILETIME utcFile{ticks.LowPart, ticks.HighPart};
        SYSTEMTIME utc;
        SYSTEMTIME local;
        FILETIME localFile;
        if (!m_bZoneKnown || !FileTimeToSystemTime(&utcFile, &utc) ||
            !SystemTimeToTzSpecificLocalTime(&m_zone, &utc, &local) || !SystemTimeToFileTime(&local, &localFile)) {
            return MinuteText(time) + " UTC";
        }
        return MinuteText(UnixSecondsFromFileTime(ULARGE_INTEGER{{localFile.dwLowDateTime, localFile.dwHighDateTime}}.QuadPart));
    }

private:
    TIME_ZONE_INFORMATION m_zone{};
    bool m_bZoneKnown;
};

// DOMAIN\name of a SID's text, or the SID where it does not resolve.
std::u16string AccountName(const std::string& sidText) {
    const std::u16string wide = WidenAscii(sidText);
    LocalMemory<PSID> sid;
    wchar_t name[kAccountNameChars];
    if (!ConvertStringSidToSidW(reinterpret_cast<LPCWSTR>(wide.c_str()), sid.Receive()) ||
        !GetAccountName(sid.Get(), name, ARRAYSIZE(name))) {
        return wide;
    }
    return reinterpret_cast<const char16_t*>(name);
}

// The accounts of one history, each SID looked up once, at most
// kMaxAccountLookups of them.
class AccountNames {
public:
    // The account of sid, looked up unless bMayLookUp is false or the
    // look-ups are used up; nullptr then.
    const std::u16string* Find(const std::string& sid, bool bMayLookUp) {
        for (const auto& known : m_names) {
            if (known.first == sid) {
                return &known.second;
            }
        }
        if (!bMayLookUp || m_names.size() >= kMaxAccountLookups) {
            return nullptr;
        }
        m_names.emplace_back(sid, AccountName(sid));
        return &m_names.back().second;
    }

private:
    std::vector<std::pair<std::string, std::u16string>> m_names;
};

// Whether a log's search, begun at started, still has time.
bool InTime(ULONGLONG started, const EventLogFunctions& api) {
    return api.milliseconds() - started < kMaxScanMilliseconds;
}

// Reads one log backwards into scan, until the scan has enough, the log
// ends, a record is damaged or the time is up.
void ScanLog(const wchar_t* logName, LogScan& scan, ULONGLONG started, const EventLogFunctions& api) {
    SetLastError(0);
    const HANDLE log = api.open(nullptr, logName);
    if (log == nullptr) {
        scan.SetProblem(SystemErrorText(GetLastError()));
        return;
    }
    std::vector<BYTE> buffer(kReadBufferBytes);
    for (;;) {
        DWORD cbRead = 0;
        DWORD cbNeeded = 0;
        if (!api.read(log, EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ, 0, buffer.data(),
                      static_cast<DWORD>(buffer.size()), &cbRead, &cbNeeded)) {
            const DWORD dwError = GetLastError();
            if (dwError == ERROR_INSUFFICIENT_BUFFER && cbNeeded > buffer.size() && cbNeeded <= kLargestRecordBytes) {
                buffer.resize(cbNeeded);
                continue;
            }
            if (dwError != ERROR_HANDLE_EOF) {  // the end of the log: all read
                scan.SetProblem(SystemErrorText(dwError));
            }
            break;
        }
        bool bMore = true;
        for (std::size_t at = 0; bMore && at < cbRead && at < buffer.size();) {
            const std::uint8_t* const record = buffer.data() + at;
            const EventRecordLayout layout = CheckEventRecord(record, std::min<std::size_t>(cbRead, buffer.size()) - at);
            if (layout.problem != EventRecordProblem::None) {
                scan.SetDamaged(layout.problem);
                bMore = false;
                break;
            }
            bMore = scan.Add(record, layout);
            at += layout.cbRecord;
        }
        if (!bMore || cbRead == 0) {
            break;
        }
        if (!InTime(started, api)) {
            scan.SetTimeLimitReached();
            break;
        }
    }
    api.close(log);
}

}  // namespace

std::u16string UpdateServiceDisplayName(SC_HANDLE manager) {
    const ServiceManagerConnection connection(manager);
    if (connection.Get() == nullptr) {
        return {};
    }
    const std::u16string serviceName = WidenAscii(kUpdateServiceName);
    wchar_t name[256];
    DWORD cchName = ARRAYSIZE(name);
    if (!GetServiceDisplayNameW(connection.Get(), reinterpret_cast<LPCWSTR>(serviceName.c_str()), name, &cchName)) {
        return {};
    }
    return std::u16string(reinterpret_cast<const char16_t*>(name), cchName);
}

namespace {

// nLogs of the System and the Application log, in that order, keeping what
// keep matches.
ChangeHistory ReadHistory(std::uint32_t nDays, std::size_t nLogs, RecordKeeper keep, const EventLogFunctions& api,
                          SC_HANDLE manager) {
    ChangeHistory history;
    history.nDays = nDays;
    const std::int64_t now = Now();
    const std::u16string displayName = UpdateServiceDisplayName(manager);
    const wchar_t* const names[] = {L"System", L"Application"};
    const char* const asciiNames[] = {"System", "Application"};
    AccountNames accounts;
    for (std::size_t i = 0; i < nLogs; ++i) {
        const ULONGLONG started = api.milliseconds();
        LogScan scan(asciiNames[i], now, nDays, displayName, keep);
        ScanLog(names[i], scan, started, api);
        // Newest first: where the look-ups run out, the older entries show SIDs.
        for (HistoryEntry& entry : scan.Entries()) {
            if (entry.sid.empty()) {
                continue;
            }
            if (const std::u16string* account = accounts.Find(entry.sid, InTime(started, api))) {
                entry.account = *account;
            } else {
                ++history.nAccountsNotLookedUp;
            }
        }
        history.searches.push_back(scan.Search());
        for (HistoryEntry& entry : scan.Entries()) {
            history.entries.push_back(std::move(entry));
        }
    }
    SortNewestFirst(history.entries);
    const LocalMinutes localMinutes;
    for (HistoryEntry& entry : history.entries) {
        entry.localTime = localMinutes.Of(entry.time);
    }
    return history;
}

}  // namespace

ChangeHistory ReadChangeHistory(std::uint32_t nDays, const EventLogFunctions& api) {
    return ReadHistory(nDays, 2, &KeepHistoryRecord, api, nullptr);
}

ChangeHistory ReadServiceHistory(std::uint32_t nDays, const EventLogFunctions& api, SC_HANDLE manager) {
    return ReadHistory(nDays, 1, &KeepServiceChange, api, manager);
}

}  // namespace kestrava
