/*
 * Finds the first account outside a short accepted list that could alter an object, and puts
 * changing rights into words. The owner is looked at first, then a missing DACL, then the entries
 * in order. The search ends at the first hit, so the result names one account even where several
 * qualify.
 */
#include "update/guard/guard_location_rule.h"

namespace kestrava {

namespace {

bool IsTrusted(const std::string& sid, const std::string& runningAs) {
    // An empty runningAs matches nobody, so an entry with an empty SID is not accepted through it.
    return sid == kSystemSid || sid == kAdministratorsSid || sid == kTrustedInstallerSid ||
           (!runningAs.empty() && sid == runningAs);
}

void AppendWord(std::string& text, const char* word) {
    if (!text.empty()) {
        text += ", ";
    }
    text += word;
}

}  // namespace

std::optional<UntrustedGrant> FindUntrustedGrant(const ObjectSecurity& security, const std::string& runningAs) {
    if (!security.ownerSid.empty() && !IsTrusted(security.ownerSid, runningAs)) {
        return UntrustedGrant{security.ownerSid, kRightWriteDac};
    }
    if (!security.bHasDacl) {
        return UntrustedGrant{kEveryoneSid, kChangingRights};
    }
    for (const AccessEntry& entry : security.entries) {
        // A mask of 0x00120089 leaves 0 here and is passed over, while 0x00010002 leaves write and
        // delete.
        const std::uint32_t rights = entry.mask & kChangingRights;
        if (entry.bAllows && !entry.bInheritOnly && rights != 0 && !IsTrusted(entry.sid, runningAs)) {
            return UntrustedGrant{entry.sid, rights};
        }
    }
    return std::nullopt;
}

std::string ChangingRightsText(std::uint32_t rights) {
    std::string text;
    if ((rights & (kRightGenericAll)) != 0) {
        AppendWord(text, "full control");
    }
    if ((rights & (kRightWriteData | kRightAppendData | kRightWriteEa | kRightWriteAttributes | kRightGenericWrite)) !=
        0) {
        AppendWord(text, "write");
    }
    if ((rights & (kRightDelete | kRightDeleteChild)) != 0) {
        AppendWord(text, "delete");
    }
    if ((rights & kRightWriteDac) != 0) {
        AppendWord(text, "change permissions");
    }
    if ((rights & kRightWriteOwner) != 0) {
        AppendWord(text, "take ownership");
    }
    return text;
}

}  // namespace kestrava
