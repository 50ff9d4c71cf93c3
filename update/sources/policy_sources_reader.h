// Reading the other owners of the Automatic Updates settings from this
// machine: the local Group Policy file, the domain policy objects Windows
// has applied (and its cached copies of them), and the MDM policy. Read
// only, and never over the network.
#pragma once

#include <vector>

#include "update/sources/policy_sources.h"

namespace kestrava {

// The sources present on this machine, in the order: local Group Policy,
// domain policy objects, MDM. A source that does not exist is not listed.
std::vector<PolicySource> ReadPolicySources();

}  // namespace kestrava
