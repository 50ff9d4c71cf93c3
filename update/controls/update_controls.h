// The bounded controls Windows Update honours beside the Automatic Updates
// switch: pause, deferral of feature and quality updates, drivers kept out
// of quality updates, and a release to stay on. Their values as Group
// Policy writes them, their ranges, and what a set of stored values means.
// Portable: no Windows header.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "update/controls/pause_dates.h"
#include "update/policy/stored_value.h"

namespace kestrava {

// Under HKEY_LOCAL_MACHINE: the parent of the Automatic Updates key.
inline constexpr char kControlsKeyPath[] = "SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate";
// Windows' own read-back of a pause, and the installed release.
inline constexpr char kUpdatePolicySettingsKeyPath[] = "SOFTWARE\\Microsoft\\WindowsUpdate\\UpdatePolicy\\Settings";
inline constexpr char kPausedFeatureStatusValue[] = "PausedFeatureStatus";
inline constexpr char kPausedQualityStatusValue[] = "PausedQualityStatus";
inline constexpr char kDisplayVersionValue[] = "DisplayVersion";       // under Windows NT\CurrentVersion
inline constexpr char kCurrentBuildNumberValue[] = "CurrentBuildNumber";

// The values, in the order of kControlValueNames and of every array kept
// in that order.
enum class ControlValue : std::uint8_t {
    PauseFeatureStart,    // REG_SZ yyyy-mm-dd
    PauseQualityStart,    // REG_SZ yyyy-mm-dd
    DeferFeature,         // REG_DWORD 1
    DeferFeatureDays,     // REG_DWORD 0..365
    DeferQuality,         // REG_DWORD 1
    DeferQualityDays,     // REG_DWORD 0..30
    ExcludeDrivers,       // REG_DWORD 1
    TargetRelease,        // REG_DWORD 1
    ProductVersion,       // REG_SZ "Windows 10" or "Windows 11"
    TargetReleaseInfo,    // REG_SZ "24H2"
};
inline constexpr std::size_t kControlValueCount = 10;
inline constexpr std::array<const char*, kControlValueCount> kControlValueNames = {
    "PauseFeatureUpdatesStartTime",
    "PauseQualityUpdatesStartTime",
    "DeferFeatureUpdates",
    "DeferFeatureUpdatesPeriodInDays",
    "DeferQualityUpdates",
    "DeferQualityUpdatesPeriodInDays",
    "ExcludeWUDriversInQualityUpdate",
    "TargetReleaseVersion",
    "ProductVersion",
    "TargetReleaseVersionInfo",
};
inline constexpr const char* ControlValueName(ControlValue value) {
    return kControlValueNames[static_cast<std::size_t>(value)];
}

// The documented ranges (the pause's, kMaxPauseDays, with its dates).
inline constexpr std::uint32_t kMaxFeatureDeferralDays = 365;
inline constexpr std::uint32_t kMaxQualityDeferralDays = 30;
inline constexpr std::array<const char*, 2> kPinProducts = {"Windows 10", "Windows 11"};
// The first build of Windows 11: below it the machine runs Windows 10.
inline constexpr std::uint32_t kFirstWindows11Build = 22000;

// The ranges and forms in words, as a refusal names them.
inline constexpr char kPauseDaysRangeText[] = "whole days from 1 to 35";
inline constexpr char kFeatureDaysRangeText[] = "whole days from 0 to 365";
inline constexpr char kQualityDaysRangeText[] = "whole days from 0 to 30";
inline constexpr char kPinProductText[] = "\"Windows 10\" or \"Windows 11\"";
inline constexpr char kReleaseNameText[] = "a release such as 24H2";

bool IsPinProduct(const std::string& product);
// Two digits, "H", then 1 or 2: "22H2", "24H2".
bool IsReleaseName(const std::string& release);
// Negative when release a came out before b, 0 when the same, positive
// after; both must be release names.
int CompareReleases(const std::string& a, const std::string& b);

// What the machine holds of the controls, as stored, and what they are
// judged against.
struct ControlFacts {
    bool bKeyExists = false;
    std::array<StoredValue, kControlValueCount> values;
    // Windows' own read-back of the pause (absent where Windows keeps none).
    StoredValue pausedFeatureStatus;
    StoredValue pausedQualityStatus;
    std::optional<std::string> installedRelease;  // DisplayVersion, "24H2"
    std::optional<std::uint32_t> installedBuild;  // CurrentBuildNumber
    // The local day (days since 1970-01-01) on which they were read.
    std::int64_t today = 0;

    const StoredValue& Value(ControlValue which) const { return values[static_cast<std::size_t>(which)]; }
};

// "not paused", "paused", "resumed" for Windows' status numbers 0, 1 and 2;
// nullptr for an absent value or any other.
const char* PausedStatusName(const StoredValue& value);

struct ReleasePin {
    std::string product;
    std::string release;
};

// A value Windows may not take as it stands, and why, as the end of a
// sentence that starts with the value's name: "is 400, outside the
// documented 0 to 365 days".
struct InvalidControl {
    ControlValue value;
    std::string why;
};

// What Windows makes of the stored values: each control that is set and
// valid, and the values that are invalid (another type, out of range,
// malformed, or a flag without its days).
struct ControlsState {
    std::optional<std::int64_t> featurePauseStart;  // local day numbers
    std::optional<std::int64_t> qualityPauseStart;
    std::optional<std::uint32_t> featureDeferralDays;
    std::optional<std::uint32_t> qualityDeferralDays;
    bool bDriversExcluded = false;
    std::optional<ReleasePin> pin;  // product empty when ProductVersion is absent
    std::vector<InvalidControl> invalid;

    bool Paused() const { return featurePauseStart || qualityPauseStart; }
    bool Deferred() const { return featureDeferralDays || qualityDeferralDays; }
};
ControlsState InterpretControls(const ControlFacts& facts);

// Whether any of the values is stored at all.
bool AnyControlSet(const ControlFacts& facts);

}  // namespace kestrava
