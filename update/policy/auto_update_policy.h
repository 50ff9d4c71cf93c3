// The Automatic Updates machine policy: where it lives, the record of the
// three values one apply writes, and the rule that forms that record from
// the user's choices. Portable: no Windows header.
#pragma once

#include <array>
#include <cstdint>

namespace kestrava {

// Under HKEY_LOCAL_MACHINE.
inline constexpr char kPolicyKeyPath[] = "SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate\\AU";

inline constexpr char kNoAutoUpdateValue[] = "NoAutoUpdate";
inline constexpr char kAUOptionsValue[] = "AUOptions";
inline constexpr char kNoAutoRebootValue[] = "NoAutoRebootWithLoggedOnUsers";

// The three values in the order they are written: PolicyValue names their
// places in kPolicyValueNames and in every array kept in that order.
enum class PolicyValue : std::uint8_t { NoAutoUpdate, AUOptions, NoAutoReboot };
inline constexpr std::array<const char*, 3> kPolicyValueNames = {
    kNoAutoUpdateValue, kAUOptionsValue, kNoAutoRebootValue};

struct AutoUpdatePolicy {
    std::uint32_t dwAutoUpdate;    // "NoAutoUpdate": 0 on, 1 off
    std::uint32_t dwOptions;       // "AUOptions": 2..4 by behaviour when on, 1 when off
    std::uint32_t dwDoNotRestart;  // "NoAutoRebootWithLoggedOnUsers": 0 or 1
};

// optionIndex is the update-behaviour combo box's selection, -1 for none.
AutoUpdatePolicy MakeAutoUpdatePolicy(bool enable, int optionIndex, bool doNotRestart);

// The record's values in the order of kPolicyValueNames.
std::array<std::uint32_t, 3> PolicyValuesInWriteOrder(const AutoUpdatePolicy& policy);

// Registry access masks. A 32-bit process under WOW64 must ask for the
// 64-bit view, where the policy that Windows reads lives.
inline constexpr std::uint32_t kKeyRead = 0x20019;        // KEY_READ
inline constexpr std::uint32_t kKeyAllAccess = 0xF003F;   // KEY_ALL_ACCESS
inline constexpr std::uint32_t kKeyWow64_64Key = 0x0100;  // KEY_WOW64_64KEY

std::uint32_t PolicyReadAccess(bool wow64);
std::uint32_t PolicyWriteAccess(bool wow64);

}  // namespace kestrava
