// The apply sequence as decisions over plain values: which service steps
// follow a successful policy write, and what the user is told and shown
// afterwards. The dialog only carries them out. Portable: no Windows header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kestrava {

enum class ServiceStep : std::uint8_t {
    SendStopRequest,    // ControlService: its result is never a failure
    SetStartAutomatic,  // ManageService(TRUE)
    SetStartDisabled,   // ManageService(FALSE)
};

// The service steps of one apply, in the order they run.
struct ServiceSteps {
    std::array<ServiceStep, 2> steps;
    std::size_t count;

    const ServiceStep* begin() const { return steps.data(); }
    const ServiceStep* end() const { return steps.data() + count; }
};

// Enabling only sets the start type to automatic (the service is not
// started); disabling asks the service to stop, then disables it.
ServiceSteps GetServiceSteps(bool enable);

// Message box values: caption and the MB_ICON* numbers.
inline constexpr char kMessageCaption[] = "Kestrava";
inline constexpr std::uint32_t kIconError = 0x10;        // MB_ICONERROR
inline constexpr std::uint32_t kIconWarning = 0x30;      // MB_ICONWARNING
inline constexpr std::uint32_t kIconInformation = 0x40;  // MB_ICONINFORMATION

enum class ApplyFollowUp : std::uint8_t {
    ShowAppliedStatus,  // show the applied action as status, offer the opposite
    RecheckStatus,      // read the status back from the system (CheckAutoUpdateStatus)
    LeaveUnchanged,     // status display and radio buttons stay as they were
};

struct ApplyOutcome {
    bool bStop;  // the sequence ended at the policy write: the service was not touched
    const char* strMessage;
    std::uint32_t nIcon;  // shown with kMessageCaption and a single OK button
    ApplyFollowUp followUp;
};

// policyWritten: the result of the policy write. serviceSwitched: the
// result of the start-type step (the stop request does not count); it is
// ignored when the policy was not written.
ApplyOutcome DecideApplyOutcome(bool enable, bool policyWritten, bool serviceSwitched);

}  // namespace kestrava
