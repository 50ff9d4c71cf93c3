// Reads the pieces the status rests on from the registry and the service
// control manager. Reading needs no administrator rights.
#pragma once

#include <windows.h>

#include "update/status/machine_facts.h"

namespace kestrava {

// The service manager's reads take a connection to ask it over; null to
// connect for the one read.
PolicyFacts ReadPolicyFacts();
ServiceFacts ReadServiceFacts(SC_HANDLE manager = nullptr);
EditionFacts ReadEditionFacts();
// Whether the service manager knows a service named WaaSMedicSvc (its
// display name is asked: that needs no right on the service itself).
bool MedicServiceExists(SC_HANDLE manager = nullptr);

// The status by the window's own reads and rule, then the pieces (the
// edition and the Medic service included; the event log is not read),
// all asked of the service manager over one connection: manager, or one
// made here when it is null.
StatusReport ReadStatusReport(SC_HANDLE manager = nullptr);

}  // namespace kestrava
