// One change to the bounded controls as values: what a command asks for,
// the values it writes or removes, and whether a read-back shows them.
// Portable: no Windows header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "update/controls/update_controls.h"

namespace kestrava {

enum class ControlAction : std::uint8_t {
    Pause,           // both pause start dates
    Resume,          // both removed
    Defer,           // the flag and the days of feature and/or quality updates
    DeferOff,        // all four deferral values removed
    ExcludeDrivers,  // ExcludeWUDriversInQualityUpdate 1
    IncludeDrivers,  // removed
    Pin,             // TargetReleaseVersion 1, ProductVersion, TargetReleaseVersionInfo
    Unpin,           // the three removed
};

struct ControlsRequest {
    ControlAction action = ControlAction::Pause;
    std::uint32_t nPauseDays = kMaxPauseDays;       // Pause: 1 to 35
    std::optional<std::uint32_t> featureDays;       // Defer: 0 to 365
    std::optional<std::uint32_t> qualityDays;       // Defer: 0 to 30
    std::string product;                            // Pin: "Windows 10" or "Windows 11"
    std::string release;                            // Pin: "24H2"
};

// One value to write, or to remove when wanted is absent.
struct ControlWrite {
    ControlValue value;
    StoredValue wanted;
};

// The values the request writes, in the order they are written; a pause's
// start date counts back from today (a local day number).
std::vector<ControlWrite> ControlWritesFor(const ControlsRequest& request, std::int64_t today);
// The values several requests write as one change: each request's in turn,
// where a later request writes a value an earlier one did, only the later
// write (in the earlier one's place), so no value is written twice.
std::vector<ControlWrite> ControlWritesFor(const std::vector<ControlsRequest>& requests, std::int64_t today);

// Whether the values read back are exactly those written.
bool ControlsShowWrites(const std::vector<ControlWrite>& writes, const ControlFacts& facts);

// What was asked, in a few words: "pause 35 days", "defer feature updates
// 365 days", "pin Windows 11 24H2", "resume".
std::string ControlActionText(const ControlsRequest& request);
// Several requests made as one change: their texts joined by "; ".
std::string ControlActionText(const std::vector<ControlsRequest>& requests);

}  // namespace kestrava
