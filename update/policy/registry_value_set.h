// A set of registry values changed together, all or nothing: the one write
// under every change of a policy key, whatever the values' types.
#pragma once

#include <windows.h>

#include <vector>

#include "update/policy/registry_writer.h"
#include "update/policy/stored_value.h"

namespace kestrava {

// The outcome of a change to a set of values, which is all or nothing.
struct PolicyChange {
    LSTATUS status = ERROR_SUCCESS;  // the failure that stopped it; ERROR_SUCCESS when done
    bool bLeftAsItWas = true;        // after a failure: what was changed has been put back

    explicit operator bool() const { return status == ERROR_SUCCESS; }
};

// One value to write as given, or to remove when wanted is absent.
struct RegistryValueWrite {
    const char* name;
    StoredValue wanted;
};

// Under HKEY_LOCAL_MACHINE, in the policy's registry view: reads every
// value before it writes any (nothing is written when that read fails),
// writes them in order (REG_DWORDs through writer.SetDword, other types
// through writer.SetValue, removals through writer.DeleteValue), creating
// the key and its missing parents only when something is to be written.
// When a write fails, what was changed gets its earlier type and data back
// and the keys this call created go again; bLeftAsItWas says whether that
// worked. A missing key or value is no failure for a removal.
PolicyChange WriteRegistryValues(const char* keyPath, const std::vector<RegistryValueWrite>& writes,
                                 RegistryWriter& writer);

}  // namespace kestrava
