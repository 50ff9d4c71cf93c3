// Reading and writing the Automatic Updates policy in HKEY_LOCAL_MACHINE.
// Every open asks for the 64-bit view when the process runs under WOW64.
#pragma once

#include <windows.h>

#include "update/auto_update_policy.h"
#include "update/registry_writer.h"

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

}  // namespace kestrava
