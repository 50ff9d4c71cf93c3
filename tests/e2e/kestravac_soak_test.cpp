// kestravac over a long run: a thousand commands switching updates on (each
// behaviour in turn, with and without restarts) and off, every effect read
// back from the registry and the service manager. Once as separate runs of
// kestravac.exe, as a script would use it; once as a thousand commands in
// one process, whose handles and GDI objects are counted as it goes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/kestravac_commands.h"
#include "common/win32_handles.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/process_resources.h"
#include "tests/support/process_start.h"
#include "tests/support/programs_under_test.h"
#include "tests/support/system_state.h"
#include "update/policy/registry_writer.h"

namespace kestrava::e2e {
namespace {

constexpr int kCommands = 1000;
constexpr int kReleaseRuns = 200;  // the short soak of the release files
// Longer than the 12 steps after which StepOf repeats itself, so every combination of options has
// run once before the first sample is taken.
constexpr int kWarmUp = 20;
// Must divide kCommands: samples fall after 200, 400 and so on up to 1000, and the last one has to
// follow the final command for the end to be measured.
constexpr int kSampleEvery = 200;
// How far a count may rise between warm-up and end. A leak of one per command would add 1000, and
// even one per 200 commands adds 5, which is over this.
constexpr DWORD kSlack = 4;

// One command and the state it must leave behind. The arguments leave out the program name, which
// each way of running puts in front itself.
struct Step {
    std::vector<std::string> arguments;
    test::PolicyValues policy;
    DWORD startType;
};

// Even n: enable with behaviour (n / 2) % 3, restarts allowed every other
// time; odd n: disable.
Step StepOf(int n) {
    // The values here differ from those of every enable step in the first two places and in the
    // start type, so from the second command on, one that did nothing is caught by its read-back.
    if (n % 2 != 0) {
        return {{"disable"}, {test::DwordValue(1), test::DwordValue(1), test::DwordValue(1)}, SERVICE_DISABLED};
    }
    static const char* const kBehaviours[] = {"notify", "download", "install"};
    // For n = 8, n / 2 is 4: behaviour 1 ("download") and no restarts, so the policy expected is
    // 0, 3, 1. Since 3 and 2 share no factor, twelve steps meet all six pairs.
    const int behaviour = (n / 2) % 3;
    const bool allowRestart = (n / 2) % 2 != 0;
    Step step{{"enable", "--behaviour", kBehaviours[behaviour]},
              {test::DwordValue(0), test::DwordValue(static_cast<DWORD>(behaviour + 2)),
               test::DwordValue(allowRestart ? 0 : 1)},
              SERVICE_AUTO_START};
    if (allowRestart) {
        step.arguments.push_back("--allow-restart");
    }
    return step;
}

class KestravacSoakTest : public ::testing::Test {
protected:
    // Starts from a state that no step expects, so the first command too has to change something
    // to pass.
    void SetUp() override { ASSERT_TRUE(test::DeletePolicyKey() && test::SetServiceStartType(SERVICE_DEMAND_START)); }

    ::testing::AssertionResult ReadBack(int n, const Step& step) {
        if (test::ReadPolicyValues() != step.policy) {
            return ::testing::AssertionFailure() << "command " << n << ": policy read back wrong";
        }
        ++m_readsChecked;
        if (test::GetServiceStartType() != std::optional<DWORD>(step.startType)) {
            return ::testing::AssertionFailure() << "command " << n << ": service start type read back wrong";
        }
        ++m_readsChecked;
        return ::testing::AssertionSuccess();
    }

    // As a member it is constructed before SetUp and destroyed after the test body, so it spans
    // every change made to the machine.
    test::MachineChangeGuard m_machineGuard;
    // Reported, not checked again: each read-back that fails ends the test
    // at its command's ASSERT, so the count can only be complete by then.
    int m_readsChecked = 0;
};

// Runs kestravac.exe with its output thrown away; returns its exit code.
std::optional<DWORD> RunKestravac(const std::vector<std::string>& arguments) {
    // An empty result means the program did not start, did not end in time or gave no exit code.
    // Callers compare with an optional 0, so each of these fails like a wrong exit code.
    const std::wstring program = test::ProgramUnderTestPath(L"kestravac.exe");
    std::wstring commandLine = L"\"" + program + L"\"";
    for (const std::string& argument : arguments) {
        // Widened character by character and not quoted, which suits the plain ASCII words without
        // spaces that StepOf makes.
        commandLine += L" " + std::wstring(argument.begin(), argument.end());
    }
    // The child can use the NUL handle as its standard streams only if the handle is inheritable
    // and the process is started with inheritance on, hence the TRUE in both places.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const KernelHandle nul(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inheritable, OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.Get();
    PROCESS_INFORMATION created{};
    if (!test::StartProcess(program, commandLine, TRUE, CREATE_NO_WINDOW, nullptr, startup, created)) {
        return std::nullopt;
    }
    const KernelHandle process(created.hProcess);
    const KernelHandle thread(created.hThread);
    // The exit code counts only after this wait; before the end it would read as STILL_ACTIVE. A
    // run that outlasts the wait is ended, so it cannot change the machine under later commands.
    if (::WaitForSingleObject(process.Get(), static_cast<DWORD>(kUiWait.count())) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.Get(), 1);
        return std::nullopt;
    }
    DWORD exitCode = 0;
    if (!::GetExitCodeProcess(process.Get(), &exitCode)) {
        return std::nullopt;
    }
    return exitCode;
}

TEST_F(KestravacSoakTest, AThousandRunsOfTheProgramReadBackRight) {
    const int runs = test::SoakRounds(kCommands, kReleaseRuns);
    for (int n = 0; n < runs; ++n) {
        const Step step = StepOf(n);
        ASSERT_EQ(RunKestravac(step.arguments), std::optional<DWORD>(0)) << "command " << n;
        ASSERT_TRUE(ReadBack(n, step));
    }
    std::printf("kestravac soak: %d runs of kestravac.exe, %d read-backs checked\n", runs, m_readsChecked);
}

// Falling counts pass; with a start of 120, up to 124 passes. Two unreadable counts pass as well,
// which is why the test separately asks for some to be present. The ASSERT leaves only this
// function, so the remaining counts are still compared.
void ExpectFlat(const char* name, const std::optional<DWORD>& start, const std::optional<DWORD>& end) {
    ASSERT_EQ(start.has_value(), end.has_value()) << name;
    if (start) {
        EXPECT_LE(*end, *start + kSlack) << name << " grew from " << *start << " to " << *end;
    }
}

TEST_F(KestravacSoakTest, AThousandCommandsInOneProcessLeakNothing) {
    if (test::TestingReleasePrograms()) {
        GTEST_SKIP() << "the commands run inside this test program: no release file to test";
    }
    SystemRegistryWriter writer;
    const auto run = [&](int n) -> ::testing::AssertionResult {
        const Step step = StepOf(n);
        // Holds pointers into step.arguments, so step has to stay alive and unchanged until
        // KestravacMain returns.
        std::vector<const char*> argv{"kestravac.exe"};
        for (const std::string& argument : step.arguments) {
            argv.push_back(argument.c_str());
        }
        cli::TextOut out;
        cli::TextOut err;
        const int exitCode = cli::KestravacMain(static_cast<int>(argv.size()), argv.data(), out, err, writer);
        if (exitCode != 0) {
            return ::testing::AssertionFailure() << "command " << n << " exit code " << exitCode << ": " << err.text;
        }
        return ReadBack(n, step);
    };
    const auto count = [] { return ReadProcessResources(::GetCurrentProcess(), ::GetCurrentProcessId()); };

    // Printed for comparison only: what the first commands set up once for the whole process would
    // look like a leak against it.
    const ProcessResources opened = count();
    for (int n = 0; n < kWarmUp; ++n) {
        ASSERT_TRUE(run(n));
    }
    // The first entry is the baseline. Both vectors grow together, so entry i of each belongs to
    // the same moment.
    std::vector<ProcessResources> samples{count()};
    std::vector<std::optional<DWORD>> heapBlocks{CountOwnHeapBlocks()};
    for (int n = 0; n < kCommands; ++n) {
        // Carries on the numbering from the warm-up, so enable and disable keep alternating:
        // command 19 was a disable, 20 is an enable.
        ASSERT_TRUE(run(kWarmUp + n));
        if ((n + 1) % kSampleEvery == 0) {
            samples.push_back(count());
            heapBlocks.push_back(CountOwnHeapBlocks());
        }
    }
    // The figures are printed before they are judged, so a failing run shows at which sample the
    // growth began.
    std::printf("kestravac soak: %d commands in one process after %d warm-up commands, %d read-backs checked\n",
                kCommands, kWarmUp, m_readsChecked);
    std::printf("  at start      %s\n", ::testing::PrintToString(opened).c_str());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::printf("  after %4d    %s, heap blocks %s\n", kWarmUp + static_cast<int>(i) * kSampleEvery,
                    ::testing::PrintToString(samples[i]).c_str(),
                    heapBlocks[i] ? std::to_string(*heapBlocks[i]).c_str() : "unknown");
    }
    const ProcessResources& warm = samples.front();
    const ProcessResources& end = samples.back();
    ExpectFlat("handles", warm.handles, end.handles);
    ExpectFlat("kernel handles listed", warm.kernelHandles, end.kernelHandles);
    ExpectFlat("GDI table entries", warm.gdiTableEntries, end.gdiTableEntries);
    // Service manager handles are RPC state, not kernel handles: a leaked
    // one shows only here.
    ExpectFlat("heap blocks", heapBlocks.front(), heapBlocks.back());
    // Without a handle count and a heap count the comparisons above would pass having compared
    // nothing.
    EXPECT_TRUE(warm.handles || warm.kernelHandles);
    EXPECT_TRUE(heapBlocks.front().has_value());
}

}  // namespace
}  // namespace kestrava::e2e
