// Reading and writing the Automatic Updates policy in HKEY_LOCAL_MACHINE.
// Every open asks for the 64-bit view when the process runs under WOW64.
#pragma once

#include <windows.h>

#include "update/policy/auto_update_policy.h"
#include "update/policy/registry_value_set.h"
#include "update/policy/registry_view.h"
#include "update/policy/registry_writer.h"

namespace kestrava {

// Reads "NoAutoUpdate". Returns 1 and sets bAutoUpdateOn (1 when the number
// stored is 0) on success; returns 0 and leaves bAutoUpdateOn alone when
// the key or the value is missing, or the value is longer than 4 bytes.
BOOL GetRegistryValue(BOOL& bAutoUpdateOn);

// Writes "NoAutoUpdate", "AUOptions" and "NoAutoRebootWithLoggedOnUsers",
// in that order, as REG_DWORD. All or nothing: when a write fails, the
// values already written get their earlier type and data back (or are
// deleted when they did not exist, with the key itself when this call
// created it), and the result is 0.
BOOL WriteAutoUpdatePolicy(const AutoUpdatePolicy& policy);
BOOL WriteAutoUpdatePolicy(const AutoUpdatePolicy& policy, RegistryWriter& writer);

// WriteAutoUpdatePolicy with the reason of a failure.
PolicyChange WritePolicyValues(const AutoUpdatePolicy& policy, RegistryWriter& writer);

// Back to Windows' defaults: removes the three values. All or nothing: when
// a removal fails, the values already removed are written back as they were.
// The policy key goes as well when nothing else is left in it; its parents,
// which hold other update policies, always stay. A missing key or value is
// no failure.
struct PolicyRemoval {
    PolicyChange change;
    bool bKeyRemoved = false;  // the key was there, held nothing else and was deleted
};
PolicyRemoval RemovePolicyValues();
PolicyRemoval RemovePolicyValues(RegistryWriter& writer);

}  // namespace kestrava
