// How kestravac shows the status and a change: plain text for people and
// logs, JSON with stable key names for scripts. Plain ASCII throughout.
// Portable: no Windows header.
#pragma once

#include <string>
#include <vector>

#include "update/controls/control_writes.h"
#include "update/guard/guard_facts.h"
#include "update/status/machine_facts.h"
#include "update/sources/policy_sources.h"
#include "update/status/status_notes.h"

namespace kestrava::cli {

// "1", "absent", "REG_SZ \"1\"", "REG_BINARY 01 00", ...
std::string DescribeValue(const StoredValue& value);

// "manual (3)", "automatic, delayed start (2)", "missing", ...
std::string DescribeStartType(const ServiceFacts& service);

// "not installed"; "installed, running; put the service back 3 times, last
// at 2026-12-16 01:50:12 UTC"; ...
std::string DescribeGuard(const GuardFacts& guard);

// "Updates: automatic (download); paused until 2027-01-22; ...": what
// Windows will do, from the verdict, AUOptions and the controls.
std::string StatusSummaryLine(const StatusReport& report);

// The verdict line, the summary line, then each piece (the controls after
// the policy key, Kestrava Guard last), then one line per note, and what a
// disabled service costs.
std::string FormatStatusText(const StatusReport& report, const std::vector<StatusNote>& notes,
                             const GuardFacts& guard);

// One JSON object with the same facts and the other policy sources (keys
// documented in docs/admin-guide.md).
std::string FormatStatusJson(const StatusReport& report, const std::vector<StatusNote>& notes,
                             const std::vector<PolicySource>& sources, const GuardFacts& guard);

// Each policy value and the service start type before and after a change.
struct ChangeText {
    std::string text;
    bool bUnchanged;  // every line was the same before and after
};
ChangeText FormatChange(const StatusReport& before, const StatusReport& after);
// Each value of the bounded controls before and after a change of them.
ChangeText FormatControlsChange(const StatusReport& before, const StatusReport& after);

}  // namespace kestrava::cli
