// Reads the pieces the status rests on from the registry and the service
// control manager. Reading needs no administrator rights.
#pragma once

#include "update/status/machine_facts.h"

namespace kestrava {

PolicyFacts ReadPolicyFacts();
ServiceFacts ReadServiceFacts();
EditionFacts ReadEditionFacts();
// Whether the service manager knows a service named WaaSMedicSvc (its
// display name is asked: that needs no right on the service itself).
bool MedicServiceExists();

// The status by the window's own reads and rule, then the pieces (the
// edition and the Medic service included; the event log is not read).
StatusReport ReadStatusReport();

}  // namespace kestrava
