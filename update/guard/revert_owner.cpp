/*
 * Builds the sentence that names which policy sources may be working against the stored policy.
 * Conflicts come first: sources that could not be read are mentioned only when no conflict was
 * found, because the first return comes before they are gathered.
 */
#include "update/guard/revert_owner.h"

#include "common/text_append.h"

namespace kestrava {

std::string RevertOwnerText(const std::vector<PolicySource>& sources, const PolicyFacts& policy) {
    // The Automatic Updates values only: the guard leaves the bounded
    // controls alone, and a deferral does not start the service.
    const std::vector<PolicyConflict> conflicts =
        ConflictsAbout(sources, FindPolicyConflicts(sources, policy, ControlFacts{}), false, {});
    std::string text;
    for (const PolicyConflict& conflict : conflicts) {
        // A conflict refers to its source by index, so this must be the same list the conflicts
        // were found in.
        const PolicySource& source = sources[conflict.source];
        // Two conflicts read as "Possibly A, which sets x; or B, which sets y."
        AppendParts(text, text.empty() ? "Possibly " : "; or ", DescribePolicySource(source), ", which sets ",
                    DescribeConflictValues(source, conflict));
    }
    if (!text.empty()) {
        text += ".";
        return text;
    }
    std::string unread;
    for (const PolicySource& source : sources) {
        if (!source.bReadable) {
            AppendParts(unread, unread.empty() ? "" : ", ", DescribePolicySource(source));
        }
    }
    text = "Not known: no Group Policy or MDM policy read on this machine sets other values";
    if (!unread.empty()) {
        AppendParts(text, " (not readable: ", unread, ")");
    }
    text += ".";
    return text;
}

}  // namespace kestrava
