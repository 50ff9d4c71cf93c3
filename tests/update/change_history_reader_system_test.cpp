// The event log reader against Wine's real logs (which hold nothing), and
// fed records through its function table where a real log cannot hold
// them: damaged records, a log that cannot be opened, a log of 100,000
// records.
#include "update/eventlog/change_history_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/event_record_bytes.h"

namespace kestrava {
namespace {

// The log the fake functions read: its records newest first, handed over
// a few at a time; then the error the next read fails with.
struct FakeLog {
    std::vector<std::vector<std::uint8_t>> records;
    std::size_t next = 0;
    DWORD dwOpenError = 0;  // non-zero: the log cannot be opened
    DWORD dwEndError = ERROR_HANDLE_EOF;
    bool bOpen = false;
    bool bClosedOnce = false;
};
FakeLog* g_log = nullptr;
const HANDLE kFakeHandle = reinterpret_cast<HANDLE>(0x4C4F47);

HANDLE WINAPI FakeOpen(LPCWSTR server, LPCWSTR name) {
    EXPECT_EQ(server, nullptr);
    if (g_log->dwOpenError != 0 || lstrcmpW(name, L"System") != 0) {
        SetLastError(g_log->dwOpenError != 0 ? g_log->dwOpenError : ERROR_HANDLE_EOF);
        return g_log->dwOpenError != 0 ? nullptr : kFakeHandle;
    }
    g_log->bOpen = true;
    return kFakeHandle;
}

BOOL WINAPI FakeRead(HANDLE log, DWORD flags, DWORD, LPVOID buffer, DWORD cb, DWORD* cbRead, DWORD* cbNeeded) {
    EXPECT_EQ(log, kFakeHandle);
    EXPECT_EQ(flags, static_cast<DWORD>(EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ));
    *cbRead = 0;
    *cbNeeded = 0;
    if (!g_log->bOpen || g_log->next >= g_log->records.size()) {
        SetLastError(g_log->bOpen ? g_log->dwEndError : ERROR_HANDLE_EOF);
        return FALSE;
    }
    if (g_log->records[g_log->next].size() > cb) {
        *cbNeeded = static_cast<DWORD>(g_log->records[g_log->next].size());
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (int i = 0; i < 8 && g_log->next < g_log->records.size(); ++i) {
        const std::vector<std::uint8_t>& record = g_log->records[g_log->next];
        if (*cbRead + record.size() > cb) {
            break;
        }
        std::copy(record.begin(), record.end(), out + *cbRead);
        *cbRead += static_cast<DWORD>(record.size());
        ++g_log->next;
    }
    return TRUE;
}

BOOL WINAPI FakeClose(HANDLE log) {
    EXPECT_EQ(log, kFakeHandle);
    EXPECT_FALSE(g_log->bClosedOnce);
    g_log->bClosedOnce = g_log->bOpen ? true : g_log->bClosedOnce;
    return TRUE;
}

class ChangeHistoryReaderTest : public ::testing::Test {
protected:
    void SetUp() override { g_log = &m_log; }
    void TearDown() override { g_log = nullptr; }

    static std::uint32_t Now() {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        const ULONGLONG ticks = ULARGE_INTEGER{{now.dwLowDateTime, now.dwHighDateTime}}.QuadPart;
        return static_cast<std::uint32_t>((ticks - 116444736000000000ULL) / 10000000);
    }
    static ChangeHistory Read(std::uint32_t nDays = 30) {
        const EventLogFunctions fake{&FakeOpen, &FakeRead, &FakeClose};
        return ReadServiceHistory(nDays, fake);
    }
    static std::vector<std::uint8_t> StartChange(std::uint32_t dwTime, const char* from, const char* to) {
        test::RecordSpec spec;
        spec.dwTime = dwTime;
        spec.sid = test::LocalSystemSid();
        spec.strings = {"Windows Update", from, to, "wuauserv"};
        return test::RecordBytes(spec);
    }

    FakeLog m_log;
};

TEST_F(ChangeHistoryReaderTest, WinesEmptyLogsEndAtTheFirstReadWithoutAProblem) {
    const ChangeHistory history = ReadChangeHistory(30);
    ASSERT_EQ(history.searches.size(), 2u);
    for (const LogSearch& search : history.searches) {
        SCOPED_TRACE(search.logName);
        EXPECT_EQ(search.problem, "");
        EXPECT_EQ(search.nScanned, 0u);
        EXPECT_FALSE(search.bDamaged);
    }
    EXPECT_TRUE(history.entries.empty());
}

TEST_F(ChangeHistoryReaderTest, ReadsTheRecordsNewestFirstWithTheAccountLookedUp) {
    const std::uint32_t now = Now();
    m_log.records = {StartChange(now - 60, "disabled", "demand start"),
                     StartChange(now - 120, "auto start", "disabled")};
    // One record larger than the reader's first buffer.
    test::RecordSpec big;
    big.dwTime = now - 180;
    big.strings = {"Windows Update", std::string(40000, 'x'), "auto start", "wuauserv"};
    m_log.records.push_back(test::RecordBytes(big));
    m_log.records.push_back(StartChange(now - 31 * 86400, "demand start", "auto start"));  // before the period

    const ChangeHistory history = Read();
    ASSERT_EQ(history.searches.size(), 1u);
    EXPECT_EQ(history.searches[0].problem, "");
    EXPECT_EQ(history.searches[0].nScanned, 3u);
    ASSERT_EQ(history.entries.size(), 3u);
    EXPECT_EQ(AsciiShown(history.entries[0].to), "demand start");
    EXPECT_EQ(AsciiShown(history.entries[0].account), "NT AUTHORITY\\SYSTEM");
    EXPECT_EQ(history.entries[0].sid, "S-1-5-18");
    EXPECT_EQ(history.entries[0].localTime.size(), 16u) << history.entries[0].localTime;
    EXPECT_EQ(history.entries[2].from.size(), 40000u);
    EXPECT_TRUE(m_log.bClosedOnce);
}

TEST_F(ChangeHistoryReaderTest, ADamagedRecordOrAFailedReadEndsTheSearchAndIsSaid) {
    const std::uint32_t now = Now();
    std::vector<std::uint8_t> damaged = StartChange(now - 120, "auto start", "disabled");
    test::PutDword(damaged, test::kStringOffsetAt, 0xFFFFFF00);
    m_log.records = {StartChange(now - 60, "disabled", "demand start"), damaged,
                     StartChange(now - 180, "demand start", "auto start")};
    ChangeHistory history = Read();
    EXPECT_TRUE(history.searches[0].bDamaged);
    EXPECT_EQ(history.searches[0].nScanned, 1u);
    EXPECT_EQ(history.entries.size(), 1u);

    m_log = FakeLog{};
    m_log.records = {StartChange(now - 60, "disabled", "demand start")};
    m_log.dwEndError = ERROR_EVENTLOG_FILE_CORRUPT;
    history = Read();
    EXPECT_EQ(history.searches[0].problem.rfind("error 1500", 0), 0u) << history.searches[0].problem;
    EXPECT_EQ(history.entries.size(), 1u);

    m_log = FakeLog{};
    m_log.dwOpenError = ERROR_ACCESS_DENIED;
    history = Read();
    EXPECT_EQ(history.searches[0].problem.rfind("error 5", 0), 0u) << history.searches[0].problem;
    EXPECT_TRUE(history.entries.empty());
}

// A log of 100,000 records within the period: the search stops at its
// limit and says so, whatever the log holds.
TEST_F(ChangeHistoryReaderTest, ALogOf100000RecordsIsLeftAtTheLimit) {
    const std::uint32_t now = Now();
    test::RecordSpec other;
    other.dwTime = now - 10;
    other.strings = {"Print Spooler", "auto start", "disabled", "spooler"};
    m_log.records.assign(100000, test::RecordBytes(other));
    m_log.records[70000] = StartChange(now - 20, "disabled", "demand start");

    const ChangeHistory history = Read();
    EXPECT_TRUE(history.searches[0].bLimitReached);
    EXPECT_LE(history.searches[0].nScanned, kMaxScannedRecords);
    EXPECT_TRUE(history.entries.empty());
    EXPECT_LT(m_log.next, 100000u);
}

}  // namespace
}  // namespace kestrava
