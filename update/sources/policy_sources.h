// The other owners of the Automatic Updates settings on a machine: the local
// Group Policy, domain Group Policy objects and an MDM policy, as read from
// the machine, and where what they set differs from what the registry
// policy holds. Group Policy writes its values back into the policy key
// when it applies again; Windows Update follows an MDM policy beside the
// registry policy. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "update/status/machine_facts.h"
#include "update/sources/registry_pol.h"
#include "update/status/status_notes.h"

namespace kestrava {

enum class PolicySourceKind : std::uint8_t {
    LocalGroupPolicy,   // %SystemRoot%\System32\GroupPolicy\Machine\Registry.pol
    DomainGroupPolicy,  // a domain policy object with registry settings
    Mdm,                // HKLM\SOFTWARE\Microsoft\PolicyManager\current\device\Update
};

// "local-group-policy", "domain-group-policy", "mdm".
const char* PolicySourceId(PolicySourceKind kind);

// The MDM policy's one value for this switch and its meaning: 5 turns
// automatic updates off, 0 to 4 leave them on in their ways.
inline constexpr char kMdmAllowAutoUpdateValue[] = "AllowAutoUpdate";
inline constexpr std::uint32_t kMdmAutoUpdateOff = 5;

// The MDM policy's names for the controls are the policy key's, but for
// one: its "TargetReleaseVersion" holds the release itself ("24H2"), as
// the policy key's TargetReleaseVersionInfo does.
inline constexpr char kMdmTargetReleaseVersionValue[] = "TargetReleaseVersion";

struct SourceValue {
    // A name of kPolicyValueNames or kControlValueNames, or one of the MDM
    // policy's (kMdmAllowAutoUpdateValue, the controls' names it shares)
    const char* name;
    PolEntry entry;  // never NotSet
    // The policy key's value it stands for, where its name is another
    // (the MDM policy's TargetReleaseVersion); nullptr: its own name.
    const char* policyName = nullptr;

    const char* PolicyName() const { return policyName != nullptr ? policyName : name; }
};

struct PolicySource {
    PolicySourceKind kind = PolicySourceKind::LocalGroupPolicy;
    std::string where;  // its file or key
    std::string name;   // a domain policy object's display name; empty otherwise
    bool bReadable = true;
    std::string problem;  // why it could not be read, when not readable
    std::vector<SourceValue> values;
};

// Where Windows (8.1 and later, with Group Policy caching) keeps a copy of
// a domain policy object's computer settings, relative to System32: from
// its sysvol path "\\server\SysVol\<domain>\Policies\{GUID}\Machine" to
// "GroupPolicy\DataStore\0\sysvol\<domain>\Policies\{GUID}\Machine\Registry.pol".
// Empty when the path is not of that form: nothing read from the registry
// may lead the path anywhere else (no "..", no other characters).
std::string GroupPolicyCachePath(const std::string& fileSysPath);

// One source's values that differ from the machine's policy.
struct PolicyConflict {
    std::size_t source;                // index in the sources
    std::vector<std::size_t> values;   // indices in that source's values
};

// Source by source, value by value: what Group Policy would write back that
// the policy key does not hold (a number, another type, a deletion of a
// value present), and an MDM setting that turns updates off while the
// policy leaves them on, or on while the policy turns them off. A source
// that agrees, or could not be read, has no conflict.
// The bounded controls the same way, against the controls' values (an MDM
// setting against the value of the policy key it stands for).
std::vector<PolicyConflict> FindPolicyConflicts(const std::vector<PolicySource>& sources, const PolicyFacts& policy,
                                                const ControlFacts& controls);

// Only the conflicts about the values a change wrote: the Automatic Updates
// values (and the MDM switch) for enable, disable and defaults, the names
// written for a change of the controls.
std::vector<PolicyConflict> ConflictsAbout(const std::vector<PolicySource>& sources,
                                           std::vector<PolicyConflict> conflicts, bool bControls,
                                           const std::vector<const char*>& controlNames);

// "NoAutoUpdate 0, AUOptions deleted" for the conflicting values.
std::string DescribeConflictValues(const PolicySource& source, const PolicyConflict& conflict);

// "the local Group Policy (C:\...\Registry.pol)", "the domain Group Policy
// object \"Name\" (\\...)", "the MDM policy (HKLM\...)".
std::string DescribePolicySource(const PolicySource& source);

// The status notes: "policy-source-conflict" for each conflict, then
// "policy-source-unreadable" for each source that could not be read.
std::vector<StatusNote> FindPolicySourceNotes(const std::vector<PolicySource>& sources, const PolicyFacts& policy,
                                              const ControlFacts& controls);
// The same from conflicts already found (a change's result carries them).
std::vector<StatusNote> FindPolicySourceNotes(const std::vector<PolicySource>& sources,
                                              const std::vector<PolicyConflict>& conflicts);

// One sentence per conflicting source, for a person: who sets what, and
// that it will be put back.
std::string OtherSourcesText(const std::vector<PolicySource>& sources, const std::vector<PolicyConflict>& conflicts);

}  // namespace kestrava
