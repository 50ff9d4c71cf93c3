// The status check against the registry and the service control manager:
// what the window shows at start-up and kestravac's status and check print.
// It takes no lock: a read may meet a change half done, and says so no
// more than any other reader of the registry would.
#pragma once

#include <windows.h>

#include "update/status/status_rules.h"

namespace kestrava {

// Nonzero when automatic updates are on: the policy read, then the service
// read only when the policy does not already say off; failed reads count
// as on.
BOOL ReadAutoUpdateStatus();

// The same, with the two reads the verdict rests on (service: nullopt also
// when it was not asked); manager: a connection to the service manager to
// ask it over, null to connect for this read.
struct StatusReads {
    StatusRead policy;
    StatusRead service;
    bool on;
};
StatusReads ReadAutoUpdateStatusReads(SC_HANDLE manager = nullptr);

}  // namespace kestrava
