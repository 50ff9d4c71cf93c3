// Reading the other owners of the Automatic Updates settings from this
// machine: the local Group Policy file, the domain policy objects Windows
// has applied (and its cached copies of them), and the MDM policy. Read
// only, and never over the network.
#pragma once

#include <vector>

#include "update/change/apply_sequence.h"
#include "update/sources/policy_sources.h"

namespace kestrava {

// The sources present on this machine, in the order: local Group Policy,
// domain policy objects, MDM. A source that does not exist is not listed.
std::vector<PolicySource> ReadPolicySources();

// Reads the sources into result.policySources, those that set other values
// than the after-read shows into result.policyConflicts, and where there
// is one, turns an applied change into ChangeOutcome::AppliedOtherSourceDiffers.
void NoteOtherPolicySources(ChangeResult& result);

}  // namespace kestrava
