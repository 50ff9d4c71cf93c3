// Who Kestrava Guard's back-off warning names as the likely owner of a
// revert loop: a policy source that sets other values, or that none does.
#include "update/guard/revert_owner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrava {
namespace {

// The stored bytes are a DWORD in little-endian order, so {1, 0, 0, 0} reads as 1 in the first
// policy slot, which turns automatic updates off. The other slots keep their defaults, so a source
// can only contradict this one value.
PolicyFacts UpdatesOff() {
    PolicyFacts facts;
    facts.bKeyExists = true;
    facts.values[0] = StoredValue{true, kRegDword, {1, 0, 0, 0}};
    return facts;
}

// The argument decides whether the source agrees with UpdatesOff: kMdmAutoUpdateOff matches it,
// while 2 leaves updates on and makes this source the likely owner.
PolicySource Mdm(std::uint32_t allowAutoUpdate) {
    PolicySource source;
    source.kind = PolicySourceKind::Mdm;
    source.where = "HKLM\\SOFTWARE\\Microsoft\\PolicyManager\\current\\device\\Update";
    source.values = {{kMdmAllowAutoUpdateValue, PolEntry{PolEntryState::Set, kRegDword, allowAutoUpdate, true}}};
    return source;
}

// Agrees with the policy key, and defers feature updates: a control the
// guard leaves alone, which does not start the service.
PolicySource MdmThatDefers() {
    PolicySource source = Mdm(kMdmAutoUpdateOff);
    // UpdatesOff holds no deferral, yet this extra entry must not count as a contradiction, so the
    // expected text is the same as for the plain agreeing policy.
    source.values.push_back(
        {ControlValueName(ControlValue::DeferFeatureDays), PolEntry{PolEntryState::Set, kRegDword, 30, true}});
    return source;
}

PolicySource UnreadableDomainObject() {
    PolicySource source;
    source.kind = PolicySourceKind::DomainGroupPolicy;
    source.name = "Servers";
    source.where = "\\\\dc\\SysVol\\contoso.example\\Policies\\{31B2F340-016D-11D2-945F-00C04FB984F9}\\Machine";
    // An unreadable source cannot be blamed, but it must not vanish either: the answer stays "Not
    // known" and lists the object by kind, name and path. The text in problem is not repeated
    // there.
    source.bReadable = false;
    source.problem = "no cached copy";
    return source;
}

TEST(RevertOwnerTest, NamesASourceThatSetsOtherValuesOrSaysNoneWasFound) {
    const struct {
        const char* name;
        std::vector<PolicySource> sources;
        const char* text;
    } cases[] = {
        {"no source", {}, "Not known: no Group Policy or MDM policy read on this machine sets other values."},
        {"an MDM policy that agrees", {Mdm(kMdmAutoUpdateOff)},
         "Not known: no Group Policy or MDM policy read on this machine sets other values."},
        {"an MDM policy that agrees and defers feature updates", {MdmThatDefers()},
         "Not known: no Group Policy or MDM policy read on this machine sets other values."},
        {"an MDM policy that leaves updates on", {Mdm(2)},
         "Possibly the MDM policy (HKLM\\SOFTWARE\\Microsoft\\PolicyManager\\current\\device\\Update), which sets "
         "AllowAutoUpdate 2 (automatic updates on)."},
        {"a domain object that could not be read", {UnreadableDomainObject()},
         "Not known: no Group Policy or MDM policy read on this machine sets other values (not readable: the domain "
         "Group Policy object \"Servers\" "
         "(\\\\dc\\SysVol\\contoso.example\\Policies\\{31B2F340-016D-11D2-945F-00C04FB984F9}\\Machine))."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing whole sentences also fixes the path and the punctuation.
        EXPECT_EQ(RevertOwnerText(c.sources, UpdatesOff()), c.text);
    }
}

}  // namespace
}  // namespace kestrava
