// The commands a fleet engine runs on every machine, timed from start to
// exit under Wine: kestravac's status, status --json and check --expect
// disabled, against BareStatusReads.exe, which makes the same system reads
// once each and prints nothing. Each runs with its output going nowhere
// (the null device), as a console program whose output is thrown away.
//
// Two machine states, taken in turns round by round: no other policy
// source, and a local Group Policy file and an MDM policy key present (laid
// in before each round of that state and taken away after it, as the tests
// lay them). Rounds interleave the programs after one unmeasured round; the
// medians and their ratios to the baseline of the same state are printed.
//
//   fleet_benchmark.exe [rounds] [earlier-kestravac.exe]
//
// With an earlier build of kestravac.exe, its three commands are measured
// in the same rounds, so a change is compared under the same load.
// (inside tests/wine-session.sh; BareStatusReads.exe and kestravac.exe lie
// beside it. It changes the prefix's Group Policy folder and PolicyManager
// key for a moment: run it in a prefix of its own.)
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/wine/bench_programs.h"
#include "common/win32_handles.h"
#include "tests/support/policy_sources_state.h"
#include "tests/support/registry_pol_bytes.h"

namespace {

using kestrava::KernelHandle;
using kestrava::bench::BesideThisProgram;

constexpr DWORD kGiveUpMs = 30000;

struct Program {
    const char* name;
    std::string file;
    std::string arguments;
};

// Milliseconds from the start to the exit, or a negative value when the
// program could not be started or did not end in time; its exit code in
// exitCode.
double TimeToExit(const Program& program, HANDLE nothing, DWORD& exitCode) {
    const std::wstring path = kestrava::WidenAnsi(program.file.c_str());
    const std::wstring line = L"\"" + path + L"\"" + kestrava::WidenAnsi(program.arguments.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = nothing;
    startup.hStdError = nothing;
    PROCESS_INFORMATION info{};
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    if (!kestrava::test::StartProcess(path, line, TRUE, 0, nullptr, startup, info, &start)) {
        std::printf("cannot start %s (error %lu)\n", program.file.c_str(), GetLastError());
        return -1;
    }
    const KernelHandle process(info.hProcess);
    const KernelHandle thread(info.hThread);
    if (WaitForSingleObject(process.Get(), kGiveUpMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.Get(), 1);
        WaitForSingleObject(process.Get(), kGiveUpMs);
        return -1;
    }
    QueryPerformanceCounter(&end);
    GetExitCodeProcess(process.Get(), &exitCode);
    return double(end.QuadPart - start.QuadPart) * 1e3 / double(frequency.QuadPart);
}

// The other policy sources as a managed machine has them: a local Group
// Policy file that sets the switch and the behaviour, and an MDM policy
// that sets its own switch and a deferral. Taken away (and what was there
// put back) when the object goes.
class PolicySourcesPresent {
public:
    PolicySourcesPresent() {
        using kestrava::test::AuDword;
        m_laid = m_localFile.Write(kestrava::test::RegistryPolBytes(
                     {AuDword("NoAutoUpdate", 0), AuDword("AUOptions", 4), AuDword("NoAutoRebootWithLoggedOnUsers", 1)})) &&
                 kestrava::test::SetRegistryDword(kestrava::test::kMdmUpdatePath, L"AllowAutoUpdate", 5) &&
                 kestrava::test::SetRegistryDword(kestrava::test::kMdmUpdatePath, L"DeferQualityUpdatesPeriodInDays",
                                                  10);
    }
    bool Laid() const { return m_laid; }

private:
    kestrava::test::SystemFileGuard m_localFile{kestrava::test::kLocalPolicyFile};
    kestrava::test::RegistryTreeGuard m_policyManager{kestrava::test::kPolicyManagerPath};
    bool m_laid = false;
};

double MedianOf(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25;
    const std::string kestravac = BesideThisProgram("kestravac.exe");
    std::vector<Program> programs = {
        {"bare reads", BesideThisProgram("BareStatusReads.exe"), ""},
        {"status", kestravac, " status"},
        {"status --json", kestravac, " status --json"},
        {"check --expect disabled", kestravac, " check --expect disabled"},
    };
    if (argc > 2) {
        programs.push_back({"earlier status", argv[2], " status"});
        programs.push_back({"earlier status --json", argv[2], " status --json"});
        programs.push_back({"earlier check", argv[2], " check --expect disabled"});
    }
    const char* const states[] = {"no other policy source", "local Registry.pol and MDM key"};
    constexpr std::size_t kStates = 2;

    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const kestrava::FileHandle nothing(CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                   &inherited, OPEN_EXISTING, 0, nullptr));
    if (!nothing) {
        std::printf("cannot open the null device (error %lu)\n", GetLastError());
        return 1;
    }

    // ms[state][program]
    std::vector<std::vector<std::vector<double>>> ms(kStates, std::vector<std::vector<double>>(programs.size()));
    for (int round = -1; round < rounds; ++round) {
        for (std::size_t state = 0; state < kStates; ++state) {
            std::unique_ptr<PolicySourcesPresent> sources;
            if (state == 1) {
                sources = std::make_unique<PolicySourcesPresent>();
                if (!sources->Laid()) {
                    std::printf("cannot lay the policy sources into the prefix\n");
                    return 1;
                }
            }
            // Each round begins with another program, so none always follows
            // the same one.
            for (std::size_t k = 0; k < programs.size(); ++k) {
                const std::size_t which = (k + static_cast<std::size_t>(round + 1)) % programs.size();
                DWORD exitCode = 0;
                const double took = TimeToExit(programs[which], nothing.Get(), exitCode);
                if (took < 0) {
                    std::printf("%s%s: did not run to its end\n", programs[which].file.c_str(),
                                programs[which].arguments.c_str());
                    return 1;
                }
                if (round < 0) {
                    std::printf("%-24s %-32s exit %lu\n", programs[which].name, states[state], exitCode);
                } else {
                    ms[state][which].push_back(took);
                }
            }
        }
    }

    for (std::size_t state = 0; state < kStates; ++state) {
        std::printf("\n%s, medians of %d runs, start to exit\n", states[state], rounds);
        std::printf("%-24s %10s %10s %10s\n", "program", "median ms", "best ms", "/ bare");
        const double bare = MedianOf(ms[state][0]);
        for (std::size_t k = 0; k < programs.size(); ++k) {
            const double median = MedianOf(ms[state][k]);
            std::printf("%-24s %10.1f %10.1f %10.2f\n", programs[k].name, median,
                        *std::min_element(ms[state][k].begin(), ms[state][k].end()), median / bare);
        }
    }
    return 0;
}
