// The status check and the system half of the apply sequence, carried out
// against the registry and the service control manager. The dialog shows
// what they return (message box, status button, radio buttons).
#pragma once

#include <windows.h>

#include "update/apply_sequence.h"
#include "update/auto_update_policy.h"
#include "update/registry_writer.h"
#include "update/status_rules.h"

namespace kestrava {

// Nonzero when automatic updates are on: the policy read, then the service
// read only when the policy does not already say off; failed reads count
// as on.
BOOL ReadAutoUpdateStatus();

// The same, with the two reads the verdict rests on (service: nullopt also
// when it was not asked).
struct StatusReads {
    StatusRead policy;
    StatusRead service;
    bool on;
};
StatusReads ReadAutoUpdateStatusReads();

// Runs the service steps of the action (stop request, then disable; or set
// automatic start). Returns whether the start type was changed.
bool SwitchUpdateService(bool enable);

// Writes the policy and, only when that succeeded, runs the service steps
// for the action. Returns the message to show and what follows it.
ApplyOutcome ApplyAutoUpdate(bool enable, const AutoUpdatePolicy& policy);
ApplyOutcome ApplyAutoUpdate(bool enable, const AutoUpdatePolicy& policy, RegistryWriter& writer);

}  // namespace kestrava
