// Who may be setting the Windows Update service back, as Kestrava Guard's
// back-off warning names it: the Group Policy and MDM sources Kestrava
// reads that set other values than the policy key holds (an MDM update
// ring that leaves updates on, a Group Policy object that puts its own
// values back), or that none was found. What set the service itself is not
// in what they hold. Portable: no Windows header.
#pragma once

#include <string>
#include <vector>

#include "update/sources/policy_sources.h"

namespace kestrava {

// One sentence.
std::string RevertOwnerText(const std::vector<PolicySource>& sources, const PolicyFacts& policy);

}  // namespace kestrava
