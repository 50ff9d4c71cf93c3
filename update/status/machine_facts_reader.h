// Reads the pieces the status rests on from the registry and the service
// control manager. Reading needs no administrator rights.
#pragma once

#include "update/status/machine_facts.h"

namespace kestrava {

PolicyFacts ReadPolicyFacts();
ServiceFacts ReadServiceFacts();

// The status by the window's own reads and rule, then the pieces.
StatusReport ReadStatusReport();

}  // namespace kestrava
