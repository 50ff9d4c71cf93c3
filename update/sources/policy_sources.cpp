/*
 * Compares what each policy source sets with the values stored on the machine and words the
 * differences for a person. FindPolicyConflicts does the comparing and yields indices into the
 * source list, not copies; the functions that filter or describe conflicts look the values up
 * again, so they must be given the same, unchanged list. ConflictsAbout can narrow the result
 * before it is turned into notes or sentences. Apart from that, GroupPolicyCachePath turns a
 * domain policy object's network path into the relative path of its local copy, accepting one
 * exact form. The code works on facts passed in and reads neither registry nor files.
 */
#include "update/sources/policy_sources.h"

#include <cstring>

#include "common/text_append.h"
#include "update/policy/auto_update_policy.h"

namespace kestrava {

namespace {

// The policy key's value of that name; nullptr for a name it does not hold.
const StoredValue* PolicyValue(const PolicyFacts& policy, const char* name) {
    // The names and the stored values run in parallel, so an index found in one array is used in
    // the other; their order must stay the same.
    for (std::size_t i = 0; i < kPolicyValueNames.size(); ++i) {
        if (std::strcmp(kPolicyValueNames[i], name) == 0) {
            return &policy.values[i];
        }
    }
    return nullptr;
}

bool IsMdmValue(const SourceValue& value) {
    return std::strcmp(value.name, kMdmAllowAutoUpdateValue) == 0;
}

// The index in kControlValueNames of that name, or -1.
int ControlIndex(const char* name) {
    for (std::size_t i = 0; i < kControlValueNames.size(); ++i) {
        if (std::strcmp(kControlValueNames[i], name) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The controls' value of that name; nullptr for a name they do not hold.
const StoredValue* ControlValueNamed(const ControlFacts& controls, const char* name) {
    const int index = ControlIndex(name);
    return index < 0 ? nullptr : &controls.values[static_cast<std::size_t>(index)];
}

// Tells whether applying the entry would change the stored value. A deletion matters only while
// the value is present, and an entry that is not set changes nothing.
bool EntryDiffers(const PolEntry& entry, const StoredValue& stored) {
    switch (entry.state) {
    case PolEntryState::NotSet:
        return false;
    case PolEntryState::Deleted:
        return stored.bPresent;
    case PolEntryState::Set:
        break;
    }
    // StoredDword gives an optional, and an empty one is unequal to any number, so a value that is
    // absent or not a number differs too: an entry of 0 against no stored value is a difference.
    if (entry.bNumber) {
        return StoredDword(stored) != entry.dwNumber;
    }
    if (entry.bText) {
        return StoredAsciiString(stored) != entry.text;
    }
    // Its data is not kept; another type than the key holds is a difference.
    return !stored.bPresent || stored.dwType != entry.dwType;
}

bool ValueDiffers(const SourceValue& value, const PolicyFacts& policy, const ControlFacts& controls) {
    if (IsMdmValue(value)) {
        // Only its on or off is compared: its other numbers name behaviours
        // that have no one-to-one AUOptions.
        if (!value.entry.bNumber || value.entry.dwNumber > kMdmAutoUpdateOff) {
            return false;
        }
        const bool mdmOff = value.entry.dwNumber == kMdmAutoUpdateOff;
        // Only a stored number 1 counts as off. With no NoAutoUpdate value, an MDM 5 gives off
        // against on, a difference, while an MDM 3 gives on against on, none.
        const bool policyOff = StoredDword(policy.Value(PolicyValue::NoAutoUpdate)) == 1u;
        return mdmOff != policyOff;
    }
    // PolicyName() maps the MDM policy's TargetReleaseVersion to the policy key's
    // TargetReleaseVersionInfo; comparing by its own name would set a release text against a
    // different value. The policy values are searched first, then the controls, and a name found
    // in neither is no conflict.
    const StoredValue* stored = PolicyValue(policy, value.PolicyName());
    if (stored == nullptr) {
        stored = ControlValueNamed(controls, value.PolicyName());
    }
    return stored != nullptr && EntryDiffers(value.entry, *stored);
}

std::string DescribeValue(const SourceValue& value) {
    std::string text = value.name;
    // Deletion is tested first, because such an entry is described by its removal and not by any
    // data. Of the rest, text is quoted, a number is written in decimal, and other data is named
    // by its registry type.
    if (value.entry.state == PolEntryState::Deleted) {
        return text + " removed";
    }
    if (value.entry.bText) {
        return text + " \"" + value.entry.text + "\"";
    }
    if (!value.entry.bNumber) {
        return text + " as " + RegistryTypeText(value.entry.dwType);
    }
    text += " " + DecimalText(value.entry.dwNumber);
    if (IsMdmValue(value) && value.entry.dwNumber <= kMdmAutoUpdateOff) {
        text += value.entry.dwNumber == kMdmAutoUpdateOff ? " (automatic updates off)" : " (automatic updates on)";
    }
    return text;
}

std::string Capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        // In ASCII a small letter lies 32 above its capital: 't' (116) becomes 'T' (84). The
        // descriptions start with "the", so this makes them fit to open a sentence.
        text[0] = static_cast<char>(text[0] - 32);
    }
    return text;
}

std::string ConflictSentence(const PolicySource& source, const PolicyConflict& conflict) {
    std::string text = Capitalised(DescribePolicySource(source)) + " sets " + DescribeConflictValues(source, conflict);
    if (source.kind == PolicySourceKind::Mdm) {
        return text + ", and Windows Update follows it whatever the registry policy says.";
    }
    return text + ", and Group Policy will put its own values back when it applies again.";
}

bool EqualsIgnoringCase(const std::string& text, const char* ascii) {
    // With equal lengths checked first, the loop can index both texts by the same i without
    // passing the end of the shorter one.
    if (std::strlen(ascii) != text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        char a = text[i];
        char b = ascii[i];
        a = a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a;
        b = b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : b;
        if (a != b) {
            return false;
        }
    }
    return true;
}

// The text becomes a folder name in the cache path, so separators are refused along with a leading
// dot and "..", which could lead to another folder. 253 is the longest a DNS name can be in text
// form.
bool IsDomainName(const std::string& text) {
    if (text.empty() || text.size() > 253 || text[0] == '.' || text.find("..") != std::string::npos) {
        return false;
    }
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
bool IsGuidText(const std::string& text) {
    // 38 is two braces, 32 hex digits and four dashes. The first group fills positions 1 to 8,
    // which puts the dashes at 9, 14, 19 and 24.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') {
        return false;
    }
    for (std::size_t i = 1; i < 37; ++i) {
        const char c = text[i];
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (dash ? c != '-' : !hex) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string GroupPolicyCachePath(const std::string& fileSysPath) {
    // \\server\SysVol\<domain>\Policies\{GUID}\Machine
    std::vector<std::string> parts;
    if (fileSysPath.size() < 2 || fileSysPath[0] != '\\' || fileSysPath[1] != '\\') {
        return {};
    }
    std::size_t start = 2;
    for (;;) {
        // Splits at each backslash after the leading two. A trailing backslash adds an empty
        // seventh part, so that such a path is refused below by its count.
        const std::size_t end = fileSysPath.find('\\', start);
        parts.push_back(fileSysPath.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // Seven parts already prove the path too long, so splitting stops there however long the
        // text is.
        if (end == std::string::npos || parts.size() > 6) {
            break;
        }
        start = end + 1;
    }
    // The server name only has to be there, as it does not go into the result. The domain and the
    // GUID are the only parts copied from the input, and both have passed their character checks
    // here.
    if (parts.size() != 6 || parts[0].empty() || !EqualsIgnoringCase(parts[1], "sysvol") ||
        !IsDomainName(parts[2]) || !EqualsIgnoringCase(parts[3], "policies") ||
        !IsGuidText(parts[4]) || !EqualsIgnoringCase(parts[5], "machine")) {
        return {};
    }
    return "GroupPolicy\\DataStore\\0\\sysvol\\" + parts[2] + "\\Policies\\" + parts[4] + "\\Machine\\Registry.pol";
}

const char* PolicySourceId(PolicySourceKind kind) {
    switch (kind) {
    case PolicySourceKind::LocalGroupPolicy: return "local-group-policy";
    case PolicySourceKind::DomainGroupPolicy: return "domain-group-policy";
    case PolicySourceKind::Mdm: return "mdm";
    }
    // Reached only by a value outside the enumerators; the result is an empty text, not a null
    // pointer.
    return "";
}

std::vector<PolicyConflict> FindPolicyConflicts(const std::vector<PolicySource>& sources, const PolicyFacts& policy,
                                                const ControlFacts& controls) {
    std::vector<PolicyConflict> conflicts;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        // Nothing is known for certain about what an unreadable source sets, so it yields no
        // conflict; FindPolicySourceNotes reports it on its own.
        if (!sources[s].bReadable) {
            continue;
        }
        PolicyConflict conflict{s, {}};
        for (std::size_t v = 0; v < sources[s].values.size(); ++v) {
            if (ValueDiffers(sources[s].values[v], policy, controls)) {
                conflict.values.push_back(v);
            }
        }
        if (!conflict.values.empty()) {
            conflicts.push_back(std::move(conflict));
        }
    }
    return conflicts;
}

std::string DescribeConflictValues(const PolicySource& source, const PolicyConflict& conflict) {
    std::string text;
    for (const std::size_t v : conflict.values) {
        if (!text.empty()) {
            text += ", ";
        }
        text += DescribeValue(source.values[v]);
    }
    return text;
}

std::string DescribePolicySource(const PolicySource& source) {
    switch (source.kind) {
    case PolicySourceKind::LocalGroupPolicy:
        return "the local Group Policy (" + source.where + ")";
    case PolicySourceKind::DomainGroupPolicy:
        return "the domain Group Policy object \"" + source.name + "\" (" + source.where + ")";
    case PolicySourceKind::Mdm:
        break;
    }
    return "the MDM policy (" + source.where + ")";
}

std::vector<StatusNote> FindPolicySourceNotes(const std::vector<PolicySource>& sources, const PolicyFacts& policy,
                                              const ControlFacts& controls) {
    return FindPolicySourceNotes(sources, FindPolicyConflicts(sources, policy, controls));
}

// Filters value by value and drops a conflict that has none left. The kept ones still hold indices
// into sources. controlNames is used only when bControls is true, and must hold the policy key's
// names, since PolicyName() is what they are compared with.
std::vector<PolicyConflict> ConflictsAbout(const std::vector<PolicySource>& sources,
                                           std::vector<PolicyConflict> conflicts, bool bControls,
                                           const std::vector<const char*>& controlNames) {
    const auto about = [&](const SourceValue& value) {
        const char* name = value.PolicyName();
        if (!bControls) {
            // Whatever is not a control passes, which takes in the MDM switch as well as the
            // Automatic Updates values.
            return ControlIndex(name) < 0;
        }
        for (const char* written : controlNames) {
            if (std::strcmp(written, name) == 0) {
                return true;
            }
        }
        return false;
    };
    std::vector<PolicyConflict> kept;
    for (PolicyConflict& conflict : conflicts) {
        PolicyConflict only{conflict.source, {}};
        for (const std::size_t v : conflict.values) {
            if (about(sources[conflict.source].values[v])) {
                only.values.push_back(v);
            }
        }
        if (!only.values.empty()) {
            kept.push_back(std::move(only));
        }
    }
    return kept;
}

std::vector<StatusNote> FindPolicySourceNotes(const std::vector<PolicySource>& sources,
                                              const std::vector<PolicyConflict>& conflicts) {
    std::vector<StatusNote> notes;
    for (const PolicyConflict& conflict : conflicts) {
        notes.push_back({"policy-source-conflict", nullptr, ConflictSentence(sources[conflict.source], conflict)});
    }
    // This pass goes over the sources and not the conflicts, because an unreadable source has no
    // conflict to be found by.
    for (const PolicySource& source : sources) {
        if (!source.bReadable) {
            notes.push_back({"policy-source-unreadable", nullptr,
                             Capitalised(DescribePolicySource(source)) + " could not be read (" + source.problem +
                                 "): it may set these values."});
        }
    }
    return notes;
}

std::string OtherSourcesText(const std::vector<PolicySource>& sources, const std::vector<PolicyConflict>& conflicts) {
    std::string text;
    for (const PolicyConflict& conflict : conflicts) {
        if (!text.empty()) {
            text += ' ';
        }
        text += ConflictSentence(sources[conflict.source], conflict);
    }
    return text;
}

}  // namespace kestrava
