#include "update/eventlog/change_history_reader.h"

#include <sddl.h>

#include <string>
#include <vector>

#include "common/account_name.h"
#include "common/civil_time.h"
#include "common/floor_divide.h"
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


std::int64_t Now() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const std::int64_t ticks = static_cast<std::int64_t>(ULARGE_INTEGER{{now.dwLowDateTime, now.dwHighDateTime}}.QuadPart);
    return FloorDivide(ticks - kUnixEpochAsFileTime, kFileTimeTicksPerSecond).quotient;
}

// The minute of a time in this machine's local time, by the time-zone
// rules of that date.
std::string LocalMinute(std::int64_t time) {
    ULARGE_INTEGER ticks;
    ticks.QuadPart = static_cast<ULONGLONG>(time * kFileTimeTicksPerSecond + kUnixEpochAsFileTime);
    const FILETIME utcFile{ticks.LowPart, ticks.HighPart};
    SYSTEMTIME utc;
    SYSTEMTIME local;
    FILETIME localFile;
    if (!FileTimeToSystemTime(&utcFile, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) ||
        !SystemTimeToFileTime(&local, &localFile)) {
        return MinuteText(time) + " UTC";
    }
    const ULARGE_INTEGER localTicks{{localFile.dwLowDateTime, localFile.dwHighDateTime}};
    return MinuteText(FloorDivide(static_cast<std::int64_t>(localTicks.QuadPart) - kUnixEpochAsFileTime, kFileTimeTicksPerSecond).quotient);
}

// DOMAIN\name of a SID's text; empty where it does not resolve.
std::u16string AccountName(const std::string& sidText) {
    std::wstring wide(sidText.begin(), sidText.end());
    PSID sid = nullptr;
    if (!ConvertStringSidToSidW(wide.c_str(), &sid)) {
        return {};
    }
    wchar_t name[256];
    wchar_t domain[256];
    DWORD cchName = ARRAYSIZE(name);
    DWORD cchDomain = ARRAYSIZE(domain);
    SID_NAME_USE use;
    std::u16string account;
    if (LookupAccountSidW(nullptr, sid, name, &cchName, domain, &cchDomain, &use)) {
        if (cchDomain != 0) {
            account.assign(reinterpret_cast<const char16_t*>(domain), cchDomain);
            account += u'\\';
        }
        account.append(reinterpret_cast<const char16_t*>(name), cchName);
    }
    LocalFree(sid);
    return account;
}

// Reads one log backwards into scan, until the scan has enough, the log
// ends, a record is damaged or the time is up.
void ScanLog(const wchar_t* logName, LogScan& scan, const EventLogFunctions& api) {
    SetLastError(0);
    const HANDLE log = api.open(nullptr, logName);
    if (log == nullptr) {
        scan.SetProblem(SystemErrorText(GetLastError()));
        return;
    }
    const ULONGLONG started = GetTickCount64();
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
            const ParsedEventRecord parsed = ParseEventRecord(buffer.data() + at, std::min<std::size_t>(cbRead, buffer.size()) - at);
            if (parsed.problem != EventRecordProblem::None) {
                scan.SetDamaged(parsed.problem);
                bMore = false;
                break;
            }
            bMore = scan.Add(parsed.record);
            at += parsed.cbRecord;
        }
        if (!bMore || cbRead == 0) {
            break;
        }
        if (GetTickCount64() - started > kMaxScanMilliseconds) {
            scan.SetTimeLimitReached();
            break;
        }
    }
    api.close(log);
}

}  // namespace

std::u16string UpdateServiceDisplayName() {
    const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) {
        return {};
    }
    wchar_t serviceName[16];
    std::size_t i = 0;
    for (; kUpdateServiceName[i] != '\0'; ++i) {
        serviceName[i] = static_cast<wchar_t>(kUpdateServiceName[i]);
    }
    serviceName[i] = L'\0';
    wchar_t name[256];
    DWORD cchName = ARRAYSIZE(name);
    if (!GetServiceDisplayNameW(manager.Get(), serviceName, name, &cchName)) {
        return {};
    }
    return std::u16string(reinterpret_cast<const char16_t*>(name), cchName);
}

namespace {

// nLogs of the System and the Application log, in that order, keeping what
// keep matches.
ChangeHistory ReadHistory(std::uint32_t nDays, std::size_t nLogs, RecordKeeper keep, const EventLogFunctions& api) {
    ChangeHistory history;
    history.nDays = nDays;
    const std::int64_t now = Now();
    const std::u16string displayName = UpdateServiceDisplayName();
    const wchar_t* const names[] = {L"System", L"Application"};
    const char* const asciiNames[] = {"System", "Application"};
    for (std::size_t i = 0; i < nLogs; ++i) {
        LogScan scan(asciiNames[i], now, nDays, displayName, keep);
        ScanLog(names[i], scan, api);
        history.searches.push_back(scan.Search());
        for (HistoryEntry& entry : scan.Entries()) {
            history.entries.push_back(std::move(entry));
        }
    }
    SortNewestFirst(history.entries);

    // Few accounts make changes: the last one looked up is kept.
    std::string lastSid;
    std::u16string lastName;
    for (HistoryEntry& entry : history.entries) {
        entry.localTime = LocalMinute(entry.time);
        if (entry.sid.empty()) {
            continue;
        }
        if (entry.sid != lastSid) {
            lastSid = entry.sid;
            lastName = AccountName(entry.sid);
        }
        if (!lastName.empty()) {
            entry.account = lastName;
        }
    }
    return history;
}

}  // namespace

ChangeHistory ReadChangeHistory(std::uint32_t nDays, const EventLogFunctions& api) {
    return ReadHistory(nDays, 2, &KeepHistoryRecord, api);
}

ChangeHistory ReadServiceHistory(std::uint32_t nDays, const EventLogFunctions& api) {
    return ReadHistory(nDays, 1, &KeepServiceChange, api);
}

}  // namespace kestrava
