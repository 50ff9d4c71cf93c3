// What the controls mean in a sentence: the summary line of a status, and
// the notes where a control is void, invalid or asks for more than it
// seems to. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "update/controls/update_controls.h"

namespace kestrava {

// "Updates: automatic (download); paused until 2027-01-22; feature updates
// deferred 365 days, quality updates 4 days; drivers excluded; staying on
// Windows 11 24H2". bUpdatesOn is the status rule's verdict; auOptions the
// stored AUOptions, when it is a number.
std::string UpdatesSummaryLine(bool bUpdatesOn, std::optional<std::uint32_t> auOptions, const ControlsState& state,
                               std::int64_t today);

// The day updates come again after a pause: the later end of the two
// pauses (both are written alike); nullopt when neither is paused.
std::optional<std::int64_t> PauseEndsOn(const ControlsState& state);

// "feature updates deferred 365 days, quality updates 4 days"; empty when
// nothing is deferred.
std::string DeferralText(const ControlsState& state);
// "Windows 11 24H2", or "24H2" without its product.
std::string PinText(const ReleasePin& pin);

struct ControlNote {
    const char* code;       // "pause-expired", "control-value-invalid", ...
    const char* valueName;  // the value it is about, or nullptr
    std::string text;       // one line
};

// In the order: each expired pause, each invalid value, the pin against the
// installed release and product, the controls while the service is
// disabled.
std::vector<ControlNote> FindControlNotes(const ControlFacts& facts, const ControlsState& state,
                                          bool bServiceDisabled);

// The product the machine runs, by its build: "Windows 10" or "Windows 11";
// nullptr when the build is not known.
const char* InstalledProduct(const ControlFacts& facts);

// What "defaults" leaves, since it restores only the Automatic Updates
// values and the service: "The update controls stay as they are: the pause
// (clear it with 'kestravac resume'), ..."; empty when none is set.
std::string ControlsLeftSetText(const ControlFacts& facts);

// What a disabled service costs, and what holds updates back instead: for
// a disable's result and a status with the service disabled, in kestravac's
// words (its commands) or the window's (the status tip).
enum class ServiceCostReader : std::uint8_t { CommandLine, Window };
std::string ServiceDisabledCostText(ServiceCostReader reader);

}  // namespace kestrava
