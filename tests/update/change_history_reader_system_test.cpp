// The event log reader against the machine's real logs (read as they are:
// Wine's hold nothing), and fed records through its function table where a
// real log cannot hold them: damaged records, a log that cannot be opened,
// a log of 100,000 records, a clock set back, many accounts, and a clock
// that has the time run out.
#include "update/eventlog/change_history_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/event_log_count.h"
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

// The reader's clock: it moves only as the fake log says a read takes.
ULONGLONG g_clockMs = 0;
ULONGLONG g_msPerRead = 0;
ULONGLONG WINAPI FakeClock() {
    return g_clockMs;
}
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
    g_clockMs += g_msPerRead;  // a read that hands over records takes its time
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
    void SetUp() override {
        g_log = &m_log;
        g_clockMs = 1000000;
        g_msPerRead = 0;
    }
    void TearDown() override { g_log = nullptr; }

    static std::uint32_t Now() {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        const ULONGLONG ticks = ULARGE_INTEGER{{now.dwLowDateTime, now.dwHighDateTime}}.QuadPart;
        return static_cast<std::uint32_t>((ticks - 116444736000000000ULL) / 10000000);
    }
    static ChangeHistory Read(std::uint32_t nDays = 30) {
        const EventLogFunctions fake{&FakeOpen, &FakeRead, &FakeClose, &FakeClock};
        return ReadServiceHistory(nDays, fake);
    }
    // A start-type change by the account of sid.
    static std::vector<std::uint8_t> StartChangeBy(std::uint32_t dwTime, std::vector<std::uint8_t> sid) {
        test::RecordSpec spec;
        spec.dwTime = dwTime;
        spec.sid = std::move(sid);
        spec.strings = {"Windows Update", "disabled", "demand start", "wuauserv"};
        return test::RecordBytes(spec);
    }
    // S-1-5-21-1-2-3-rid: an account of a domain this machine does not know.
    static std::vector<std::uint8_t> DomainSid(std::uint32_t rid) {
        std::vector<std::uint8_t> sid = {1, 5, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0,
                                         0, 0, 0, 0};
        test::PutDword(sid, 24, rid);
        return sid;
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

// The real logs, as many records as they hold: an empty one (Wine's) ends at
// the first read; any log is read without a problem and never past what it
// holds.
TEST_F(ChangeHistoryReaderTest, TheRealLogsAreReadAsFarAsTheyHoldRecords) {
    const long long counts[] = {test::EventLogRecordCount(L"System"), test::EventLogRecordCount(L"Application")};
    const ChangeHistory history = ReadChangeHistory(30);
    ASSERT_EQ(history.searches.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const LogSearch& search = history.searches[i];
        SCOPED_TRACE(search.logName + " log of " + std::to_string(counts[i]) + " records");
        ASSERT_GE(counts[i], 0);
        EXPECT_EQ(search.problem, "");
        EXPECT_FALSE(search.bDamaged);
        if (counts[i] == 0) {
            EXPECT_EQ(search.nScanned, 0u);
            EXPECT_FALSE(search.oldestSeen.has_value());
        } else {
            // A log may grow while it is read, never by a search's worth.
            EXPECT_LE(search.nScanned, static_cast<std::size_t>(counts[i]) + 1000);
        }
    }
    if (counts[0] == 0 && counts[1] == 0) {
        EXPECT_TRUE(history.entries.empty());
    }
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
    EXPECT_EQ(history.searches[0].nScanned, 4u);  // the one before the period looked at, not kept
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
// limit of 50,000 and says so, whatever the log holds (the clock stands
// still: only the record limit can end it).
TEST_F(ChangeHistoryReaderTest, ALogOf100000RecordsIsLeftAtTheLimit) {
    const std::uint32_t now = Now();
    test::RecordSpec other;
    other.dwTime = now - 10;
    other.strings = {"Print Spooler", "auto start", "disabled", "spooler"};
    m_log.records.assign(100000, test::RecordBytes(other));
    m_log.records[49999] = StartChange(now - 20, "disabled", "demand start");
    m_log.records[70000] = StartChange(now - 20, "demand start", "disabled");

    const ChangeHistory history = Read();
    EXPECT_TRUE(history.searches[0].bLimitReached);
    EXPECT_EQ(history.searches[0].nScanned, 50000u);
    ASSERT_EQ(history.entries.size(), 1u);
    EXPECT_EQ(AsciiShown(history.entries[0].to), "demand start");
    EXPECT_EQ(m_log.next, 50000u);  // the fake hands over 8 at a time
}

// A clock once set back: records that look years old between recent ones
// end the search only after 1000 of them in a row.
TEST_F(ChangeHistoryReaderTest, RecordsThatLookOldEndTheSearchOnlyAfterARunOf1000) {
    const std::uint32_t now = Now();
    const std::vector<std::uint8_t> old = StartChange(now - 2 * 365 * 86400, "auto start", "disabled");
    m_log.records = {StartChange(now - 60, "disabled", "demand start")};
    m_log.records.insert(m_log.records.end(), 500, old);
    m_log.records.push_back(StartChange(now - 3600, "demand start", "disabled"));
    m_log.records.insert(m_log.records.end(), 1000, old);
    m_log.records.push_back(StartChange(now - 7200, "disabled", "auto start"));  // after the run: not read

    const ChangeHistory history = Read();
    ASSERT_EQ(history.entries.size(), 2u);
    EXPECT_EQ(AsciiShown(history.entries[0].to), "demand start");
    EXPECT_EQ(AsciiShown(history.entries[1].to), "disabled");
    EXPECT_EQ(history.searches[0].nScanned, 1502u);
    EXPECT_FALSE(history.searches[0].bLimitReached);
    EXPECT_EQ(history.searches[0].oldestSeen, static_cast<std::int64_t>(now - 2 * 365 * 86400));
}

// Each SID is looked up once, and at most 32 of them: records that each
// name another SID get their SIDs shown, and a SID already looked up keeps
// its name wherever it comes.
TEST_F(ChangeHistoryReaderTest, AccountsAreLookedUpOncePerSidAndAtMost32) {
    const std::uint32_t now = Now();
    m_log.records = {StartChangeBy(now - 1, test::LocalSystemSid())};
    for (std::uint32_t i = 0; i < 40; ++i) {
        m_log.records.push_back(StartChangeBy(now - 2 - i, DomainSid(1000 + i)));
    }
    m_log.records.push_back(StartChangeBy(now - 100, test::LocalSystemSid()));

    const ChangeHistory history = Read();
    ASSERT_EQ(history.entries.size(), 42u);
    EXPECT_EQ(AsciiShown(history.entries.front().account), "NT AUTHORITY\\SYSTEM");
    EXPECT_EQ(AsciiShown(history.entries.back().account), "NT AUTHORITY\\SYSTEM");
    // SYSTEM and 31 domain SIDs looked up; the other 9 not.
    EXPECT_EQ(history.nAccountsNotLookedUp, 9u);
    for (std::size_t i = 1; i <= 40; ++i) {
        EXPECT_EQ(AsciiShown(history.entries[i].account), history.entries[i].sid) << i;
    }
}

// The time limit (3 seconds) ends the search and leaves the accounts not
// looked up once it is reached; reads that end just inside it leave time
// for the look-ups. The fake log hands over 8 records a read.
TEST_F(ChangeHistoryReaderTest, TheTimeLimitEndsTheSearchAndTheLookUps) {
    const std::uint32_t now = Now();
    const struct {
        const char* what;
        ULONGLONG msPerRead;
        std::size_t nRecords;
        std::size_t nScanned;
        bool bLimitReached;
        std::size_t nNotLookedUp;
    } cases[] = {
        {"one read of 2999 ms", 2999, 8, 8, false, 0},
        {"one read of 3000 ms", 3000, 8, 8, true, 8},
        {"reads of 1000 ms", 1000, 100, 24, true, 24},
        {"reads of 999 ms", 999, 100, 32, true, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_log = FakeLog{};
        for (std::size_t i = 0; i < c.nRecords; ++i) {
            m_log.records.push_back(StartChangeBy(now - 1 - static_cast<std::uint32_t>(i), test::LocalSystemSid()));
        }
        g_msPerRead = c.msPerRead;
        const ChangeHistory history = Read();
        EXPECT_EQ(history.searches[0].nScanned, c.nScanned);
        EXPECT_EQ(history.searches[0].bLimitReached, c.bLimitReached);
        ASSERT_EQ(history.entries.size(), c.nScanned);
        EXPECT_EQ(history.nAccountsNotLookedUp, c.nNotLookedUp);
        EXPECT_EQ(AsciiShown(history.entries.back().account),
                  c.nNotLookedUp == 0 ? "NT AUTHORITY\\SYSTEM" : "S-1-5-18");
    }
}

}  // namespace
}  // namespace kestrava
