// The trace every change leaves in the Application log, seen from outside:
// the real kestravac and the real window under Wine, whose ReportEventW
// prints each event on its debug channels (tests/e2e/event_trace.h); the
// message table of both programs; the source's registration.
#include "tests/e2e/e2e_fixture.h"

#include <optional>
#include <string>
#include <vector>

#include "kestrava_version.h"
#include "tests/cli/kestravac_runner.h"
#include "tests/cli/machine_guards.h"
#include "tests/e2e/event_trace.h"
#include "tests/e2e/lock_holder_process.h"
#include "tests/e2e/message_box.h"
#include "tests/e2e/remote_window.h"
#include "tests/support/programs_under_test.h"
#include "tests/support/key_dacl_guard.h"
#include "tests/support/registry_tree.h"
#include "update/change/change_event.h"
#include "update/controls/update_controls.h"

namespace kestrava::e2e {
namespace {

// The registry key of the event source. The registration test deletes it before each of its cases,
// then plants what the case calls for and reads back what the program left there.
const std::wstring kSourceKey = test::Widen(kEventSourceKeyPath);

// Builds a REG_EXPAND_SZ value from the text's UTF-16 bytes, terminating null included: "ab" gives
// three wchar_t units, 6 bytes on Windows. The registration test makes both the planted and the
// expected value here, so the two agree in type and terminator.
test::RegistryValue ExpandSz(const std::wstring& text) {
    test::RegistryValue value{REG_EXPAND_SZ, {}};
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    value.data.assign(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
    return value;
}

// The bare account name of the test process, without its domain. If the call fails the result is
// empty, and ShowsExactlyOne then asks only for an account string that ends in a backslash with
// something before it.
std::string UserName() {
    wchar_t name[256];
    DWORD cch = ARRAYSIZE(name);
    if (!::GetUserNameW(name, &cch)) {
        return "";
    }
    return ToUtf8(name);
}

// What one event must show; nullptr fields are not looked at.
struct ExpectedEvent {
    // The whole 32-bit ID, severity included: in 0x400003E8 the top two bits (01) say
    // informational and the low 16 bits (0x3E8) are code 1000. Warnings begin with 0x8 and errors
    // with 0xC.
    unsigned long messageId;
    unsigned type;
    // Compared with %1 without a null check, unlike the entries of fields, so it must be set
    // before the event is handed to ShowsExactlyOne.
    const char* program;
    // Entry 0 is %3. For enable, disable and defaults the entries are the request, the two
    // choices, four values before (three policy values and the service's start type), the same
    // four after, then what failed and its error code. Entries missing at the end are not looked
    // at either.
    std::vector<const char*> fields;  // %3 to %15
};

// The debug channel on which Wine prints an event of this type. Whatever is neither error nor
// warning is expected on "trace".
const char* ChannelOf(unsigned type) {
    return type == EVENTLOG_ERROR_TYPE ? "err" : type == EVENTLOG_WARNING_TYPE ? "warn" : "trace";
}

::testing::AssertionResult ShowsExactlyOne(const std::vector<TracedEvent>& events, const ExpectedEvent& expected) {
    // Two events are as wrong as none, so the whole list is printed to show what was written
    // besides the one wanted.
    if (events.size() != 1) {
        auto failure = ::testing::AssertionFailure() << events.size() << " events instead of one:";
        for (const TracedEvent& event : events) {
            failure << "\n" << event;
        }
        return failure;
    }
    const TracedEvent& event = events.front();
    // Made ahead of the checks so that each of them can add its reason to the event's own text and
    // return it; the way out with no fault returns a new success instead.
    auto failure = ::testing::AssertionFailure() << event << "\n";
    if (event.messageId != expected.messageId || event.type != expected.type) {
        return failure << "ID or type differ (wanted 0x" << std::hex << expected.messageId << std::dec << ", type "
                       << expected.type << ")";
    }
    if (!event.bUserSid) {
        return failure << "no user SID";
    }
    // Both the count that was reported and the number of strings parsed must fit. This has to come
    // before the checks below, which index strings up to 15 without looking at the size again.
    if (event.stringCount != kChangeEventStringCount || event.strings.size() != kChangeEventStringCount) {
        return failure << "not " << kChangeEventStringCount << " insertion strings";
    }
    for (const std::string& channel : event.channels) {
        if (channel != ChannelOf(expected.type)) {
            return failure << "a string printed as " << channel << ", not " << ChannelOf(expected.type);
        }
    }
    if (event.strings[0] != expected.program) {
        return failure << "program is not \"" << expected.program << "\"";
    }
    const std::string user = "\\" + UserName();
    if (event.strings[1].size() <= user.size() ||
        event.strings[1].compare(event.strings[1].size() - user.size(), user.size(), user) != 0) {
        return failure << "account is not DOMAIN" << user;
    }
    // Two offsets meet here: fields[i] belongs to strings[i + 2], which the message text calls %(i
    // + 3). So fields[12], the error code, is strings[14] and is reported as %15.
    for (std::size_t i = 0; i < expected.fields.size(); ++i) {
        if (expected.fields[i] != nullptr && event.strings[i + 2] != expected.fields[i]) {
            return failure << "%" << (i + 3) << " is not \"" << expected.fields[i] << "\"";
        }
    }
    // %16: the text of the error in %15, or "-" with no error.
    if ((event.strings[14] == "-") != (event.strings[15] == "-") || event.strings[15].empty()) {
        return failure << "%16 does not go with %15";
    }
    return ::testing::AssertionSuccess();
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Must equal %1 to the letter. The version is joined on at compile time, so a new version number
// needs no change in the tests.
constexpr char kKestravac[] = "kestravac.exe " KESTRAVA_VERSION;
constexpr char kWindow[] = "Kestrava.exe " KESTRAVA_VERSION;

class EventLogE2e : public KestravaE2eTest {
protected:
    // Runs kestravac with the event trace on, giving its exit code and log. Steps that only
    // prepare the machine use test::RunKestravac instead, so that their events do not enter the
    // log being checked.
    static TracedRun Kestravac(const std::vector<const char*>& arguments) {
        return RunWithEventTrace(test::KestravacPath(), arguments);
    }
};

TEST_F(EventLogE2e, KestravacWritesOneEventForEachOutcome) {
    const struct {
        const char* name;
        MachineState machine;
        std::vector<const char*> arguments;
        int exitCode;
        // A messageId of 0 marks an event that is filled in by the loop, because that case needs a
        // run of its own first.
        ExpectedEvent event;
    } cases[] = {
        {"applied", kFreshMachine, {"disable"}, 0,
         {0x400003E8, EVENTLOG_INFORMATION_TYPE, kKestravac,
          {"disable", "-", "-", "absent", "absent", "absent", "manual", "1", "1", "1", "disabled", "-", "-"}}},
        {"unchanged", kUpdatesOff, {"enable"}, 0, {0, 0, nullptr, {}}},  // made below, from the machine
        {"applied with the choices", kUpdatesOff, {"enable", "--behaviour", "install", "--allow-restart"}, 0,
         {0x400003E8, EVENTLOG_INFORMATION_TYPE, kKestravac,
          {"enable", "download and install (AUOptions 4)", "allowed", "1", "absent", "absent", "disabled", "0", "4",
           "0", "automatic", "-", "-"}}},
        {"defaults", kUpdatesOff, {"defaults"}, 0,
         {0x400003E8, EVENTLOG_INFORMATION_TYPE, kKestravac,
          {"defaults", "-", "-", "1", "absent", "absent", "disabled", "absent", "absent", "absent", nullptr, "-",
           "-"}}},
        // Last: the service stays deleted until the test ends.
        {"service missing", {std::nullopt, std::nullopt}, {"enable"}, 4,
         {0x800003EB, EVENTLOG_WARNING_TYPE, kKestravac,
          {"enable", "download, notify before installing (AUOptions 3)", "not while users are logged on", "absent",
           "absent", "absent", "service missing", "0", "3", "1", "service missing", "service", "1060"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Prepare(c.machine));
        ExpectedEvent expected = c.event;
        if (expected.messageId == 0) {
            // The same enable twice: the second finds nothing to do.
            ASSERT_EQ(test::RunKestravac({"enable"}).exitCode, 0);
            // The four values before and the four after are the same, as the first enable has
            // already set them. The ID is one higher than that of an applied change, 0x3E9 instead
            // of 0x3E8.
            expected = {0x400003E9, EVENTLOG_INFORMATION_TYPE, kKestravac,
                        {"enable", "download, notify before installing (AUOptions 3)", "not while users are logged on",
                         "0", "3", "1", "automatic", "0", "3", "1", "automatic", "-", "-"}};
        }
        const TracedRun run = Kestravac(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run;
        EXPECT_TRUE(ShowsExactlyOne(run.Events(), expected)) << run;
        EXPECT_FALSE(Contains(run.log, "not logged")) << run;
    }
}

TEST_F(EventLogE2e, KestravacRefusedByTheKeysRightsLogsAnError) {
    ASSERT_TRUE(Prepare(kFreshMachine));
    // Set up only after Prepare, which itself has to delete and write policy values. Being a
    // local, it is gone before the fixture's members put the machine back.
    test::PolicyWriteDenial denial;
    ASSERT_TRUE(denial.Denied());

    const TracedRun run = Kestravac({"disable"});
    EXPECT_EQ(run.exitCode, 3) << run;
    const std::vector<TracedEvent> events = run.Events();
    // The policy write is refused with error 5, access denied. The values after equal those
    // before, and the start type is still manual: a refused policy leaves the service alone too.
    EXPECT_TRUE(ShowsExactlyOne(events, {0xC00003EA, EVENTLOG_ERROR_TYPE, kKestravac,
                                         {"disable", "-", "-", "absent", "absent", "absent", "manual", "absent",
                                          "absent", "absent", "manual", "policy", "5"}}))
        << run;
    // The check above does not stop the test when it fails, so the size is tested again before
    // string 15 is read.
    if (events.size() == 1 && events[0].strings.size() == kChangeEventStringCount) {
        EXPECT_NE(events[0].strings[15], "-");  // the system's text for error 5
    }
}

TEST_F(EventLogE2e, KestravacBusyLogsAWarningAndReadsNothing) {
    ASSERT_TRUE(Prepare(kFreshMachine));
    // The lock is held by another process for the rest of the test. With --wait 0 kestravac gives
    // up at once, so its event shows "not read" for all eight values and no error code, since
    // being busy is not counted as a system error.
    LockHolderProcess holder;
    ASSERT_TRUE(holder.Start());

    const TracedRun run = Kestravac({"--wait", "0", "disable"});
    EXPECT_EQ(run.exitCode, 5) << run;
    EXPECT_TRUE(ShowsExactlyOne(run.Events(), {0x800003ED, EVENTLOG_WARNING_TYPE, kKestravac,
                                               {"disable", "-", "-", "not read", "not read", "not read", "not read",
                                                "not read", "not read", "not read", "not read", "-", "-"}}))
        << run;
}

// Wine's trace shortens a long string and ends it with "...": the part it
// shows must be the start of the string wanted (the values that differ
// here come before the cut).
::testing::AssertionResult TracedAs(const std::vector<TracedEvent>& events, std::size_t index, const std::string& wanted) {
    // The index counts from 0, so 3 stands for %4. A wrong number of events fails here too, before
    // anything is indexed.
    if (events.size() != 1 || events[0].strings.size() <= index) {
        return ::testing::AssertionFailure() << "no such string";
    }
    std::string traced = events[0].strings[index];
    // The trace closes the shortened string's quotes before the "...".
    if (traced.size() > 4 && traced.compare(traced.size() - 4, 4, "\"...") == 0) {
        // Drops the closing quote and the three dots, then compares what is left with the start of
        // the wanted text. The size test above asks for more than these four characters, because
        // an empty remainder would match any text.
        traced.resize(traced.size() - 4);
        if (wanted.compare(0, traced.size(), traced) == 0) {
            return ::testing::AssertionSuccess();
        }
    } else if (traced == wanted) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "%" << (index + 1) << " is \"" << events[0].strings[index] << "\", not \""
                                         << wanted << "\"";
}

// A change of the controls: its own events, with what was asked and every
// control value before and after.
TEST_F(EventLogE2e, KestravacControlsChangesLogTheirValues) {
    const std::wstring controlsKey = test::Widen(kControlsKeyPath);
    // The ten control values in the order and wording of the event. TracedAs compares the text as
    // it stands, so a change of order or wording in the program must be made here and in kPinned.
    constexpr char kNoneSet[] =
        "PauseFeatureUpdatesStartTime absent, PauseQualityUpdatesStartTime absent, DeferFeatureUpdates absent, "
        "DeferFeatureUpdatesPeriodInDays absent, DeferQualityUpdates absent, DeferQualityUpdatesPeriodInDays absent, "
        "ExcludeWUDriversInQualityUpdate absent, TargetReleaseVersion absent, ProductVersion absent, "
        "TargetReleaseVersionInfo absent";
    constexpr char kPinned[] =
        "PauseFeatureUpdatesStartTime absent, PauseQualityUpdatesStartTime absent, DeferFeatureUpdates absent, "
        "DeferFeatureUpdatesPeriodInDays absent, DeferQualityUpdates absent, DeferQualityUpdatesPeriodInDays absent, "
        "ExcludeWUDriversInQualityUpdate absent, TargetReleaseVersion 1, ProductVersion Windows 11, "
        "TargetReleaseVersionInfo 24H2";
    const std::vector<const char*> pin = {"pin", "--product", "Windows 11", "--release", "24H2"};
    ASSERT_TRUE(Prepare(kFreshMachine));
    // The first pin must find no control set, or its text of the values before would not be
    // kNoneSet.
    ASSERT_TRUE(test::DeleteRegistryTree(controlsKey));

    TracedRun run = Kestravac(pin);
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(ShowsExactlyOne(run.Events(), {0x400003F3, EVENTLOG_INFORMATION_TYPE, kKestravac,
                                               {"pin Windows 11 24H2", nullptr, nullptr, "absent", "absent",
                                                "absent", "manual", "absent", "absent", "absent", "manual", "-", "-"}}))
        << run;
    // In the events of the controls, %4 holds the values before and %5 those after. These long
    // strings may be shortened in the trace, so they are left as nullptr in the list above and
    // compared by TracedAs.
    EXPECT_TRUE(TracedAs(run.Events(), 3, kNoneSet));
    EXPECT_TRUE(TracedAs(run.Events(), 4, kPinned));

    // The same pin again finds nothing to change: it still exits with 0 and logs an event, now
    // with the next ID and the pinned values both before and after.
    run = Kestravac(pin);
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(ShowsExactlyOne(run.Events(), {0x400003F4, EVENTLOG_INFORMATION_TYPE, kKestravac,
                                               {"pin Windows 11 24H2", nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, nullptr, nullptr, nullptr, "-", "-"}}))
        << run;
    EXPECT_TRUE(TracedAs(run.Events(), 3, kPinned));
    EXPECT_TRUE(TracedAs(run.Events(), 4, kPinned));

    {
        // A protected access list that grants everyone read access and nothing more. The values
        // can still be read for the event while the write fails with error 5. The block ends the
        // guard before the next step.
        test::KeyDaclGuard denial(controlsKey, L"D:P(A;;KR;;;WD)");
        ASSERT_TRUE(denial.Set());
        run = Kestravac({"unpin"});
        EXPECT_EQ(run.exitCode, 3) << run;
        EXPECT_TRUE(ShowsExactlyOne(run.Events(), {0xC00003F5, EVENTLOG_ERROR_TYPE, kKestravac,
                                                   {"unpin", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr, nullptr, nullptr, "policy", "5"}}))
            << run;
        EXPECT_TRUE(TracedAs(run.Events(), 3, kPinned));
        EXPECT_TRUE(TracedAs(run.Events(), 4, kPinned)) << "refused: as it was";
    }

    // Started only now, since the runs above need the lock for themselves.
    LockHolderProcess holder;
    ASSERT_TRUE(holder.Start());
    run = Kestravac({"--wait", "0", "defer", "--quality", "4"});
    EXPECT_EQ(run.exitCode, 5) << run;
    EXPECT_TRUE(ShowsExactlyOne(run.Events(), {0x800003F7, EVENTLOG_WARNING_TYPE, kKestravac,
                                               {"defer quality updates 4 days", "not read", "not read", "not read",
                                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "-",
                                                "-"}}))
        << run;
}

TEST_F(EventLogE2e, ReadsWriteNothing) {
    ASSERT_TRUE(Prepare(kFreshMachine));
    const std::vector<std::vector<const char*>> reads = {
        {"status"}, {"status", "--json"}, {"check", "--enabled"}, {"check", "--disabled"}, {"--help"}};
    for (const auto& arguments : reads) {
        SCOPED_TRACE(arguments.front());
        const TracedRun run = Kestravac(arguments);
        // The exact code is left open, as check --enabled and check --disabled ask opposite
        // questions of one machine.
        EXPECT_NE(run.exitCode, -1) << run;
        EXPECT_FALSE(TouchesEventLog(run.log)) << run;
    }
    // The same channels do show a change: the check above can fail.
    EXPECT_TRUE(TouchesEventLog(Kestravac({"disable"}).log));
}

TEST_F(EventLogE2e, TheWindowLogsEachApplyAndNothingElse) {
    ASSERT_TRUE(Prepare(kFreshMachine));
    TracedStart traced;
    // The program is started by the trace and not by the fixture, so that its debug output is
    // caught; Adopt then lets the driver work the window that is already running.
    ASSERT_TRUE(traced.Start(App().ProgramPath()));
    ASSERT_TRUE(App().Adopt());
    // The start, the status read and the version check (which fails here).
    EXPECT_FALSE(TouchesEventLog(traced.Log())) << traced.Log();

    App().ClickActionButton();  // offers "Disable" on a fresh machine
    MessageBoxContent box;
    ASSERT_TRUE(App().AnswerMessageBox(box));
    std::vector<TracedEvent> events = ParseEventTrace(traced.Log());
    EXPECT_TRUE(ShowsExactlyOne(events, {0x400003E8, EVENTLOG_INFORMATION_TYPE, kWindow,
                                         {"disable", "-", "-", "absent", "absent", "absent", "manual", "1", "1", "1",
                                          "disabled", "-", "-"}}))
        << traced.Log();

    // Now "Enable" with the window's choices, refused by the key's rights.
    test::PolicyWriteDenial denial;
    ASSERT_TRUE(denial.Denied());
    App().ClickActionButton();
    ASSERT_TRUE(App().AnswerMessageBox(box));
    events = ParseEventTrace(traced.Log());
    // The log grows from the start of the program, so it now holds the event of the first click as
    // well. The new one is events[1], and the assertion must stop the test if it is not there.
    ASSERT_EQ(events.size(), 2u) << traced.Log();
    EXPECT_TRUE(ShowsExactlyOne({events[1]}, {0xC00003EA, EVENTLOG_ERROR_TYPE, kWindow,
                                              {"enable", "download, notify before installing (AUOptions 3)",
                                               "not while users are logged on", "1", "1", "1", "disabled", "1", "1",
                                               "1", "disabled", "policy", "5"}}))
        << traced.Log();
}

// The first change registers the source to the program that made it; later
// ones register again only when the recorded file is gone or not ours.
TEST_F(EventLogE2e, RegistersTheSourceWhenTheRecordedFileIsNotOurs) {
    ASSERT_TRUE(Prepare(kFreshMachine));
    const std::wstring kestravac = test::KestravacPath();
    const std::wstring window = App().ProgramPath();

    // A copy of ours in another folder, as an installer would record it.
    wchar_t temp[MAX_PATH];
    ASSERT_NE(0u, ::GetTempPathW(MAX_PATH, temp));
    const std::wstring installedFolder = std::wstring(temp) + L"kestrava-installed";
    const std::wstring installed = installedFolder + L"\\Kestrava.exe";
    ::CreateDirectoryW(installedFolder.c_str(), nullptr);
    // FALSE lets the copy replace one left by an earlier run that was cut short. The result of
    // creating the folder is not looked at, since without a folder this copy fails.
    ASSERT_TRUE(::CopyFileW(window.c_str(), installed.c_str(), FALSE));

    const struct {
        const char* name;
        std::optional<std::wstring> recorded;  // nothing: no key
        // Either kestravac's own path, when the source must be registered again, or the recorded
        // text unchanged. A list is kept whole if one of its files is ours, even when another is
        // gone.
        std::wstring expected;
    } cases[] = {
        {"first change", std::nullopt, kestravac},
        {"file gone", std::wstring(L"C:\\moved-away\\Kestrava.exe"), kestravac},
        {"another program", std::wstring(L"%SystemRoot%\\system32\\notepad.exe"), kestravac},
        {"ours, installed elsewhere", installed, installed},
        {"ours, as a list", L"C:\\moved-away\\x.dll;" + installed, L"C:\\moved-away\\x.dll;" + installed},
        {"the window beside it", window, window},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a case would start from the registration left by the one before it.
        ASSERT_TRUE(test::DeleteRegistryTree(kSourceKey));
        if (c.recorded) {
            test::RegistryTree tree;
            tree.values.emplace_back(L"EventMessageFile", ExpandSz(*c.recorded));
            ASSERT_TRUE(test::WriteRegistryTree(kSourceKey, tree));
        }
        // The machine is prepared only once, so from the second case on updates are already off
        // when disable runs. The source must be put right even then.
        const test::KestravacRun run = test::RunKestravac({"disable"});
        EXPECT_EQ(run.exitCode, 0) << run;
        EXPECT_EQ(test::ReadRegistryValue(kSourceKey, L"EventMessageFile"), ExpandSz(c.expected));
        if (c.expected == kestravac) {
            // The planted key holds no TypesSupported, so finding it shows that the program wrote
            // the registration anew and did not only correct the path.
            EXPECT_EQ(test::ReadRegistryValue(kSourceKey, L"TypesSupported"),
                      test::DwordValue(kEventTypesSupported));
        }
    }
    ::DeleteFileW(installed.c_str());
    ::RemoveDirectoryW(installedFolder.c_str());
}

// Both programs carry the messages: loaded as data files, each event ID
// formats with its sixteen insertion strings, as Event Viewer does it.
TEST(EventMessages, EveryEventFormatsFromBothPrograms) {
    std::vector<std::wstring> inserts;
    std::vector<DWORD_PTR> arguments;
    for (int i = 1; i <= static_cast<int>(kChangeEventStringCount); ++i) {
        inserts.push_back(L"<" + std::to_wstring(i) + L">");
    }
    // A second loop on purpose: the pointers may be taken only when inserts has stopped growing. A
    // vector that reallocates moves its strings, and the characters of strings as short as these
    // can lie inside the string object itself.
    for (const std::wstring& insert : inserts) {
        arguments.push_back(reinterpret_cast<DWORD_PTR>(insert.c_str()));
    }
    for (const std::wstring& program : {test::KestravacPath(), KestravaApp().ProgramPath()}) {
        SCOPED_TRACE(ToUtf8(program));
        // Loaded as data, the program's code does not run and its imports are not resolved; only
        // its resources are needed here.
        const HMODULE module =
            ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(nullptr, module) << ::GetLastError();
        for (const std::uint32_t id : kChangeEventMessageIds) {
            SCOPED_TRACE(::testing::Message() << "ID 0x" << std::hex << id);
            wchar_t* text = nullptr;
            // With ALLOCATE_BUFFER the system makes the buffer and stores its address in text,
            // hence the cast of a pointer to a pointer; it must be released with LocalFree. With
            // ARGUMENT_ARRAY the last parameter is read as a plain array of values, in spite of
            // its va_list type.
            const DWORD length = ::FormatMessageW(
                FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER, module,
                id, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<wchar_t*>(&text), 0,
                reinterpret_cast<va_list*>(arguments.data()));
            ASSERT_NE(0u, length) << ::GetLastError();
            const std::string formatted = ToUtf8(std::wstring(text, length));
            ::LocalFree(text);
            for (int i = 1; i <= static_cast<int>(kChangeEventStringCount); ++i) {
                // The closing bracket keeps the numbers apart: "<1>" is not found in "<10>".
                EXPECT_TRUE(Contains(formatted, "<" + std::to_string(i) + ">")) << i << " in " << formatted;
            }
            // A percent sign left over would be an insertion mark that was not replaced.
            EXPECT_FALSE(Contains(formatted, "%")) << formatted;
            EXPECT_TRUE(Contains(formatted, "\r\nProgram: <1>\r\nAccount: <2>\r\n")) << formatted;
        }
        ::FreeLibrary(module);
    }
}

}  // namespace
}  // namespace kestrava::e2e
