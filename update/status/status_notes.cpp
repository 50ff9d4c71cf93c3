#include "update/status/status_notes.h"

#include "update/policy/auto_update_policy.h"

namespace kestrava {

namespace {

constexpr std::uint32_t kAUOptionsInstall = 4;  // download and install automatically

}  // namespace

std::vector<StatusNote> FindStatusNotes(const StatusReport& report) {
    std::vector<StatusNote> notes;
    const bool bStartKnown =
        report.service.presence == ServicePresence::Present && report.service.startType.has_value();
    const std::uint32_t startType = bStartKnown ? *report.service.startType : 0;

    // The policy's own reading of "NoAutoUpdate", as the status rule made it.
    if (report.policyRead == false && bStartKnown && IsServiceStartTypeEnabled(startType)) {
        notes.push_back({"policy-off-service-set-to-start", kNoAutoUpdateValue,
                         "The policy turns Automatic Updates off, but the Windows Update service is set to start "
                         "(Windows has restored it)."});
    }
    if (report.policyRead == true && bStartKnown && !IsServiceStartTypeEnabled(startType)) {
        notes.push_back({"policy-on-service-disabled", kNoAutoUpdateValue,
                         "The policy turns Automatic Updates on, but the Windows Update service is disabled."});
    }

    const std::optional<std::uint32_t> noReboot = StoredDword(report.policy.values[2]);
    const std::optional<std::uint32_t> options = StoredDword(report.policy.values[1]);
    if (noReboot == 1u && options != kAUOptionsInstall) {
        notes.push_back({"no-reboot-ignored", kNoAutoRebootValue,
                         "\"NoAutoRebootWithLoggedOnUsers\" is 1 while \"AUOptions\" is not 4: Windows ignores it."});
    }

    for (std::size_t i = 0; i < report.policy.values.size(); ++i) {
        const StoredValue& value = report.policy.values[i];
        if (value.bPresent && value.dwType != kRegDword) {
            notes.push_back({"value-not-dword", kPolicyValueNames[i],
                             std::string("\"") + kPolicyValueNames[i] + "\" is stored as " + RegistryTypeText(value.dwType) +
                                 ", not REG_DWORD: the status reads its first bytes, as the window does, but "
                                 "Windows expects a REG_DWORD and may ignore it."});
        }
    }
    return notes;
}

}  // namespace kestrava
