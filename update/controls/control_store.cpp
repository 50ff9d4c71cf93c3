/*
 * Collects from the registry and the clock the raw facts that the other control code judges.
 * ReadControlFacts opens three keys one after the other, and a key that does not open just leaves
 * its fields at their defaults, so the caller gets a result in every case and no error. Nothing is
 * interpreted here except the build number, which is turned from text into a number.
 */
#include "update/controls/control_store.h"

#include <windows.h>

#include "common/civil_time.h"
#include "common/floor_divide.h"
#include "update/policy/policy_store.h"
#include "update/policy/registry_key.h"
#include "update/policy/stored_registry_value.h"

namespace kestrava {

namespace {

StoredValue ReadOne(HKEY key, const char* name) {
    StoredValue value;
    // A failed read returns a fresh value, so whatever the attempt may have left in the first one
    // is dropped.
    if (ReadStoredValue(key, name, value) != ERROR_SUCCESS) {
        return StoredValue{};
    }
    return value;
}

// HKLM keys that Windows keeps in the 64-bit view, whatever the process.
bool OpenMachineKey(const char* path, REGSAM access, RegistryKey& key) {
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, access, key.Receive()) == ERROR_SUCCESS;
}

}  // namespace

std::int64_t LocalToday() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    FILETIME localTicks{};
    if (!SystemTimeToFileTime(&local, &localTicks)) {
        return DayNumber({local.wYear, local.wMonth, local.wDay});
    }
    // The local time is counted as if it were UTC, which makes the day number that of the local
    // calendar date.
    ULARGE_INTEGER ticks;
    ticks.LowPart = localTicks.dwLowDateTime;
    ticks.HighPart = localTicks.dwHighDateTime;
    return DayOfTime(
        FloorDivide(static_cast<std::int64_t>(ticks.QuadPart) - kUnixEpochAsFileTime, kFileTimeTicksPerSecond).quotient);
}

ControlFacts ReadControlFacts() {
    ControlFacts facts;
    facts.today = LocalToday();
    const REGSAM read = PolicyReadAccess(Check64bitSystem() != FALSE);
    RegistryKey key;
    if (OpenMachineKey(kControlsKeyPath, read, key)) {
        facts.bKeyExists = true;
        // The index ties kControlValueNames to facts.values, so the names must stand in the order
        // of ControlValue.
        for (std::size_t i = 0; i < facts.values.size(); ++i) {
            facts.values[i] = ReadOne(key.Get(), kControlValueNames[i]);
        }
    }
    RegistryKey settings;
    if (OpenMachineKey(kUpdatePolicySettingsKeyPath, KEY_QUERY_VALUE | KEY_WOW64_64KEY, settings)) {
        facts.pausedFeatureStatus = ReadOne(settings.Get(), kPausedFeatureStatusValue);
        facts.pausedQualityStatus = ReadOne(settings.Get(), kPausedQualityStatusValue);
    }
    RegistryKey version;
    if (OpenMachineKey("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                       version)) {
        facts.installedRelease = StoredAsciiString(ReadOne(version.Get(), kDisplayVersionValue));
        if (const std::optional<std::string> build = StoredAsciiString(ReadOne(version.Get(), kCurrentBuildNumberValue))) {
            std::uint32_t number = 0;
            // Nine digits are at most 999999999, which fits 32 bits. For other text the sum may
            // wrap, but it is then discarded and installedBuild stays unset.
            bool bDigits = !build->empty() && build->size() <= 9;
            for (const char c : *build) {
                bDigits = bDigits && c >= '0' && c <= '9';
                number = number * 10 + static_cast<std::uint32_t>(c - '0');
            }
            if (bDigits) {
                facts.installedBuild = number;
            }
        }
    }
    return facts;
}

}  // namespace kestrava
