/*
 * Races three kestravac commands against the window's action button and judges what they leave
 * behind. RunRounds resets the machine, starts the commands on threads, clicks, and then weighs
 * three sources: what the commands printed, what the window's message said, and a fresh read of
 * the policy and service. Machine states from these sources share one textual form, so they
 * compare with a plain ==. Changes that reported success become Participants, and LineUp looks for
 * a serial order that explains them. The window stays open across rounds while the machine is
 * reset for each.
 */
#include "tests/e2e/concurrent_changes.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "tests/cli/kestravac_runner.h"
#include "update/service/update_service.h"

namespace kestrava::e2e {
namespace {

using test::KestravacRun;

// The three policy values as kestravac prints them ("absent", "1", ...) and
// the start type's number.
struct Machine {
    // Order: NoAutoUpdate, AUOptions, NoAutoRebootWithLoggedOnUsers. Dwords, ReadMachine and
    // kLabels must keep to it, because values are compared by position.
    std::array<std::string, 3> values;
    // -1 means the start type could not be read or parsed.
    int startType = -1;

    bool operator==(const Machine& other) const {
        return values == other.values && startType == other.startType;
    }
};

std::ostream& operator<<(std::ostream& out, const Machine& machine) {
    return out << "(" << machine.values[0] << ", " << machine.values[1] << ", " << machine.values[2] << "; start "
               << machine.startType << ")";
}

Machine Dwords(int noAutoUpdate, int options, int noReboot, int startType) {
    return {{std::to_string(noAutoUpdate), std::to_string(options), std::to_string(noReboot)}, startType};
}

std::string Describe(const std::optional<test::RegistryValue>& value) {
    if (!value) {
        return "absent";
    }
    // Registry DWORDs are little-endian: bytes 04 00 00 00 give "4". The top byte is cast first so
    // that its shift into bit 31 is unsigned. A value of another type or size becomes "other",
    // which matches no command's result and so fails the round.
    if (value->dwType == REG_DWORD && value->data.size() == 4) {
        const DWORD number = value->data[0] | value->data[1] << 8 | value->data[2] << 16 |
                             static_cast<DWORD>(value->data[3]) << 24;
        return std::to_string(number);
    }
    return "other";
}

// The values and the start type are read one after another, not as one snapshot, so call this when
// no change is running.
Machine ReadMachine() {
    const test::PolicyValues values = test::ReadPolicyValues();
    const std::optional<DWORD> startType = test::GetServiceStartType();
    return {{Describe(values[0]), Describe(values[1]), Describe(values[2])},
            startType ? static_cast<int>(*startType) : -1};
}

// "AUOptions: 1 -> 4" or "AUOptions: 4 (unchanged)": what was and what is.
bool ParseChangeLine(const std::string& out, const std::string& label, std::string& was, std::string& is) {
    const std::size_t start = out.find(label + ": ");
    if (start == std::string::npos) {
        return false;
    }
    const std::size_t end = out.find('\n', start);
    // For "AUOptions: 1 -> 4" at the start of the output, the label is 9 characters, so the rest
    // begins at 11 and is "1 -> 4". Without a final newline, end is npos and the count is huge,
    // which substr cuts to the end of the text.
    const std::string rest = out.substr(start + label.size() + 2, end - start - label.size() - 2);
    const std::size_t arrow = rest.find(" -> ");
    if (arrow != std::string::npos) {
        was = rest.substr(0, arrow);
        is = rest.substr(arrow + 4);
        return true;
    }
    const std::string unchanged = " (unchanged)";
    // The strict size test demands at least one character of value before the suffix and keeps the
    // subtraction from wrapping below zero.
    if (rest.size() > unchanged.size() && rest.compare(rest.size() - unchanged.size(), unchanged.size(), unchanged) == 0) {
        was = is = rest.substr(0, rest.size() - unchanged.size());
        return true;
    }
    return false;
}

// "automatic, delayed start (2)" -> 2.
int StartTypeNumber(const std::string& text) {
    // Needs the " (unchanged)" tail already removed by ParseChangeLine; otherwise the last
    // parenthesis would be that one and atoi would return 0.
    const std::size_t open = text.rfind('(');
    return open == std::string::npos ? -1 : std::atoi(text.c_str() + open + 1);
}

// What one kestravac printed as the machine before and after its change.
bool ParseBeforeAfter(const std::string& out, Machine& before, Machine& after) {
    static const char* const kLabels[] = {"NoAutoUpdate", "AUOptions", "NoAutoRebootWithLoggedOnUsers"};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!ParseChangeLine(out, kLabels[i], before.values[i], after.values[i])) {
            return false;
        }
    }
    std::string was, is;
    if (!ParseChangeLine(out, "Service start type", was, is)) {
        return false;
    }
    before.startType = StartTypeNumber(was);
    after.startType = StartTypeNumber(is);
    return true;
}

struct Participant {
    const char* name;
    Machine result;  // the whole result of its change
    bool bKnowsBefore = false;
    Machine before;  // what it found (kestravac prints it)
};

// Whether the participants can be put in an order in which each found what
// the one before left, starting from `initial` and ending in `final`.
bool LineUp(const Machine& initial, const Machine& final, std::vector<Participant> participants) {
    // next_permutation reaches all orders only when it starts from the sorted one, hence 0, 1, 2
    // and so on. Four participants make at most 24 orders. With none, the single pass asks whether
    // the machine is still the initial one.
    std::vector<std::size_t> order(participants.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    do {
        Machine state = initial;
        bool fits = true;
        for (const std::size_t i : order) {
            // If disable found the initial machine and left (1, 1, 1; start 4), an enable that
            // found exactly that may follow it. If both found the initial machine, neither can
            // come second, so one overwrote the other unseen. A participant with no known before
            // fits at any place.
            if (participants[i].bKnowsBefore && !(participants[i].before == state)) {
                fits = false;
                break;
            }
            state = participants[i].result;
        }
        if (fits && state == final) {
            return true;
        }
    } while (std::next_permutation(order.begin(), order.end()));
    return false;
}

struct Command {
    const char* name;
    // A view, not a copy: the strings' array lives as long as the `commands` array it is
    // initialised in, so a Command copied out of there must not outlive it.
    std::initializer_list<const char*> arguments;
    Machine result;
};

}  // namespace

::testing::AssertionResult ConcurrentChanges::RunRounds(int rounds) {
    const int defaultStart = static_cast<int>(WindowsDefaultServiceStart().dwStartType);
    // runs[i] belongs to commands[i], so a command added here also needs a larger `runs`.
    const Command commands[] = {
        {"kestravac enable --behaviour install", {"enable", "--behaviour", "install"}, Dwords(0, 4, 1, SERVICE_AUTO_START)},
        {"kestravac disable", {"disable"}, Dwords(1, 1, 1, SERVICE_DISABLED)},
        {"kestravac defaults", {"defaults"}, Machine{{"absent", "absent", "absent"}, defaultStart}},
    };
    // The window: "Enable", the first behaviour, restarts allowed.
    const Machine windowResult = Dwords(0, 2, 0, SERVICE_AUTO_START);
    // Must match the reset at the start of each round, as LineUp starts from it.
    const Machine initial{{"absent", "absent", "absent"}, SERVICE_DEMAND_START};

    if (auto started = PrepareAndStart(kFreshMachine); !started) {
        return started;
    }
    KestravaApp& app = App();
    if (auto chosen = app.ClickToCheckState(IDC_ENABLE_RADIO, BST_CHECKED); !chosen) {
        return chosen;
    }
    // This choice and the check box are set once and must persist through all rounds; the radio
    // button alone is chosen again.
    if (auto selected = app.SelectComboItem(IDC_OPTIONS_COMBO, 0); !selected) {
        return selected;
    }
    if (auto unchecked = app.ClickToCheckState(IDC_NO_RESTART_CHECK, BST_UNCHECKED); !unchecked) {
        return unchecked;
    }

    int failedRounds = 0;
    int windowBusy = 0;
    int mixedRounds = 0;  // the machine held no change's whole result
    std::ostringstream failures;
    for (int round = 1; round <= rounds; ++round) {
        if (!test::DeletePolicyKey() || !test::SetServiceStartType(SERVICE_DEMAND_START)) {
            return ::testing::AssertionFailure() << "round " << round << ": could not reset the machine";
        }
        // After a success the window offers the opposite; choose "Enable" again.
        if (auto chosen = app.ClickToCheckState(IDC_ENABLE_RADIO, BST_CHECKED); !chosen) {
            return chosen << " (round " << round << ")";
        }

        std::array<KestravacRun, 3> runs;
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            // The index is captured by value because the loop goes on changing it. Each thread
            // writes its own element, and the results are read after the joins, so no lock is
            // needed.
            threads.emplace_back([&runs, &commands, i] { runs[i] = test::RunKestravac(commands[i].arguments); });
        }
        app.ClickActionButton();
        // Nothing may return between starting the threads and this loop: destroying a joinable
        // std::thread ends the whole test program.
        for (std::thread& thread : threads) {
            thread.join();
        }
        MessageBoxContent message;
        if (auto answered = app.AnswerMessageBox(message); !answered) {
            return answered << " (round " << round << ")";
        }
        // Read after the three commands have ended and the window has reported, so that the state
        // is final for this round.
        const Machine final = ReadMachine();

        std::ostringstream problems;
        std::vector<Participant> succeeded;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            Participant participant{commands[i].name, commands[i].result, true, {}};
            Machine after;
            // A kestravac that gave up on the lock also counts as a failure here, whereas the
            // window may find it busy.
            if (runs[i].exitCode != 0) {
                problems << "  " << commands[i].name << " failed: " << runs[i] << "\n";
            } else if (!ParseBeforeAfter(runs[i].Out(), participant.before, after)) {
                problems << "  " << commands[i].name << " printed no before and after: " << runs[i] << "\n";
            } else if (!(after == commands[i].result)) {
                problems << "  " << commands[i].name << " said it succeeded, but its after-read shows " << after
                         << "\n";
            } else {
                succeeded.push_back(participant);
            }
        }
        if (message.icon == MessageBoxIcon::Information) {
            // The window does not tell what it found, so its before stays unknown and its result
            // is taken to be windowResult.
            succeeded.push_back({"the window", windowResult, false, {}});
        } else if (message.text.find("Another change to Automatic Updates is in progress") != std::string::npos) {
            ++windowBusy;
        } else {
            problems << "  the window said, with " << message.icon << ": " << message.text << "\n";
        }

        // A state such as (1, 4, 1; start 2) mixes disable's first value with enable's others and
        // equals no whole result. Passing here is not enough, since the match may be a change that
        // did not succeed; LineUp settles that.
        const bool wholeResult = final == windowResult || std::any_of(std::begin(commands), std::end(commands),
                                                                       [&](const Command& c) { return c.result == final; });
        if (!wholeResult) {
            ++mixedRounds;
            problems << "  the machine holds no command's whole result: " << final << "\n";
        } else if (!LineUp(initial, final, succeeded)) {
            problems << "  the changes that succeeded do not line up one after another (machine " << final << ")\n";
        }
        if (!problems.str().empty()) {
            ++failedRounds;
            // All failed rounds are counted, but three are described, to keep the message
            // readable.
            if (failedRounds <= 3) {
                failures << "round " << round << ":\n" << problems.str();
            }
        }
    }
    RecordProperty("rounds", rounds);
    RecordProperty("failed_rounds", failedRounds);
    // Mixed rounds are included in the failed ones; busy rounds are not failures in themselves.
    RecordProperty("mixed_rounds", mixedRounds);
    RecordProperty("window_busy_rounds", windowBusy);
    std::printf("concurrent changes: %d rounds, %d failed (%d left the machine in no change's whole result), the "
                "window found the lock busy in %d\n",
                rounds, failedRounds, mixedRounds, windowBusy);
    if (failedRounds != 0) {
        return ::testing::AssertionFailure() << failedRounds << " of " << rounds << " rounds failed; the first:\n"
                                             << failures.str();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kestrava::e2e
