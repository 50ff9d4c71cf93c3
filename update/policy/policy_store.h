// Reading and writing the Automatic Updates policy in HKEY_LOCAL_MACHINE.
// Every open asks for the 64-bit view when the process runs under WOW64.
#pragma once

#include <windows.h>

#include "update/policy/auto_update_policy.h"
#include "update/policy/registry_writer.h"

namespace kestrava {

// Nonzero when this is a 32-bit process on 64-bit Windows; 0 otherwise and
// when the system cannot tell.
BOOL Check64bitSystem();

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

// The outcome of a change to the three policy values, which is all or
// nothing.
struct PolicyChange {
    LSTATUS status = ERROR_SUCCESS;  // the failure that stopped it; ERROR_SUCCESS when done
    bool bLeftAsItWas = true;        // after a failure: what was changed has been put back

    explicit operator bool() const { return status == ERROR_SUCCESS; }
};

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

// The registry view the policy key is opened in: 64 in a 64-bit process and
// in a 32-bit one under WOW64, else 32.
unsigned PolicyRegistryView();

}  // namespace kestrava
