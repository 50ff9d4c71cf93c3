/*
 * Checks the texts, icon numbers and follow-ups shown to the user for a given update status or
 * change outcome. Plain facts go in as booleans, enums and small structs, and the results are
 * compared with literal text, so a change of wording has to be made here too. Tool tip additions
 * each begin with their own line break and are empty when they have nothing to say, which lets
 * them be appended to one another. Message additions are paragraphs set off by a blank line after
 * the outcome's sentence.
 */
#include "app/status_view.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/civil_time.h"
#include "update/policy/stored_value.h"
#include "update/status/status_notes.h"
#include "update/status/status_rules.h"

namespace kestrava {
namespace {

TEST(StatusViewTest, IconsAndToolTipForEachStatus) {
    // The argument is the status itself, true for enabled. The plain and the hover icon change
    // together with it, so a status never shows the other's hover picture.
    const StatusView on = GetStatusView(true);
    EXPECT_EQ(on.nIcon, 150);
    EXPECT_EQ(on.nHoverIcon, 152);
    EXPECT_STREQ(on.strToolTip, "Current AutoUpdate Status: ENABLED");

    const StatusView off = GetStatusView(false);
    EXPECT_EQ(off.nIcon, 149);
    EXPECT_EQ(off.nHoverIcon, 151);
    EXPECT_STREQ(off.strToolTip, "Current AutoUpdate Status: DISABLED");
}

// The tip adds what is in effect beside the switch: the summary line only
// while a control is set, the Store's cost only while the service is
// disabled.
TEST(StatusViewTest, InEffectTipNamesTheControlsAndWhatADisabledServiceCosts) {
    ControlFacts none;
    // The day is fixed instead of read from the clock, so the paused case stays a running pause
    // whenever the test is run. The other fact sets copy it from here.
    none.today = DayNumber({2026, 12, 18});
    ControlFacts paused = none;
    paused.bKeyExists = true;
    // Both starts are 8 December, and the expected end is 35 days on: 23 days reach 31 December
    // and 12 more reach 12 January 2027. Today, the 18th, lies inside that span.
    paused.values[static_cast<std::size_t>(ControlValue::PauseFeatureStart)] = StringStoredValue("2026-12-08");
    paused.values[static_cast<std::size_t>(ControlValue::PauseQualityStart)] = StringStoredValue("2026-12-08");
    ControlFacts deferred = none;
    deferred.bKeyExists = true;
    // The deferral is stored as two values, a switch of 1 and the number of days; the tip takes
    // its 90 from the second.
    deferred.values[static_cast<std::size_t>(ControlValue::DeferFeature)] = DwordStoredValue(1);
    deferred.values[static_cast<std::size_t>(ControlValue::DeferFeatureDays)] = DwordStoredValue(90);
    // A key that exists but holds none of the values is no control set.
    ControlFacts emptyKey = none;
    emptyKey.bKeyExists = true;

    // The cost text starts with its own line break, so the same string serves alone and after the
    // summary line, as in the last case.
    const std::string cost =
        "\r\nWhile the Windows Update service is disabled, the Microsoft Store and winget's store source cannot "
        "download apps; a pause or a deferral in Update settings holds updates back and keeps them working.";
    // The cases vary the inputs separately. Options 4 adds "(install)" to "automatic", while no
    // options value leaves the bare word. With updates off and a deferral set, the summary still
    // appears and says "off". Options 3 with no control set gives no summary at all, so the
    // options alone do not bring the line up.
    const struct {
        const char* name;
        bool bOn;
        std::optional<std::uint32_t> auOptions;
        const ControlFacts* controls;
        bool bServiceDisabled;
        std::string tip;
    } cases[] = {
        {"nothing set", true, 3, &none, false, ""},
        {"empty key", true, 3, &emptyKey, false, ""},
        {"paused", true, 4, &paused, false, "\r\nUpdates: automatic (install); paused until 2027-01-12"},
        {"deferred, updates off by the policy", false, std::nullopt, &deferred, false,
         "\r\nUpdates: off; feature updates deferred 90 days"},
        {"service disabled", false, 3, &none, true, cost},
        {"deferred and service disabled", true, std::nullopt, &deferred, true,
         "\r\nUpdates: automatic; feature updates deferred 90 days" + cost},
    };
    for (const auto& c : cases) {
        // Names the failing row, since all of them share the one EXPECT_EQ below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetInEffectToolTip(c.bOn, c.auOptions, *c.controls, c.bServiceDisabled), c.tip);
    }
}

TEST(ActionViewTest, TheOppositeOfTheStatusIsOffered) {
    // Status on offers "Disable" with the options greyed; off offers "Enable".
    const ActionView disable = GetActionView(OffersEnable(true));
    EXPECT_STREQ(disable.strCaption, "Disable AutoUpdate");
    EXPECT_STREQ(disable.strToolTip, "Disable Automatic Updates on your System");
    EXPECT_FALSE(disable.bOptionsEnabled);

    const ActionView enable = GetActionView(OffersEnable(false));
    EXPECT_STREQ(enable.strCaption, "Enable AutoUpdate");
    EXPECT_STREQ(enable.strToolTip, "Enable Automatic Updates on your System");
    EXPECT_TRUE(enable.bOptionsEnabled);
}

TEST(ApplyMessageTest, MessageIconAndFollowUpOfEachOutcome) {
    // The follow-up depends on what is known of the machine afterwards. Refused and Busy leave
    // things as they were; a policy written without the service, or a failure that could not be
    // put back, calls for a fresh check. The icon does not settle it: 0x10 and 0x30 each occur
    // with both follow-ups.
    const struct {
        bool enable;
        ChangeOutcome outcome;
        const char* message;
        std::uint32_t icon;
        ApplyFollowUp followUp;
    } cases[] = {
        {true, ChangeOutcome::Applied, "Successfully Enabled 'Windows Automatic Updates' on your system.", 0x40,
         ApplyFollowUp::ShowAppliedStatus},
        // Applying what the machine already holds is shown as any apply.
        {false, ChangeOutcome::Unchanged, "Successfully Disabled 'Windows Automatic Updates' on your system.",
         0x40, ApplyFollowUp::ShowAppliedStatus},
        {false, ChangeOutcome::Refused,
         "Failed to Disable Automatic Updates due to insufficient rights. Make sure you have Administrator "
         "permissions and try again.",
         0x10, ApplyFollowUp::LeaveUnchanged},
        {true, ChangeOutcome::PolicyAppliedServiceNotSwitched,
         "Automatic Updates were enabled in the policy, but the Windows Update service could not be set to start "
         "automatically. Make sure you have Administrator permissions and try again.",
         0x30, ApplyFollowUp::RecheckStatus},
        {true, ChangeOutcome::FailedNotPutBack,
         "Failed to Enable Automatic Updates, and what had already been changed could not be put back: the policy "
         "may be partly changed. Check the status before you try again.",
         0x10, ApplyFollowUp::RecheckStatus},
        {false, ChangeOutcome::Busy,
         "Another change to Automatic Updates is in progress. Nothing was changed; try again when it has finished.",
         0x30, ApplyFollowUp::LeaveUnchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "enable " << c.enable << ", outcome " << static_cast<int>(c.outcome));
        // With no interrupted change and no text of another source, nothing is appended, so the
        // whole message can be compared for equality.
        const ApplyMessage message = GetApplyMessage(c.enable, c.outcome, false);
        EXPECT_EQ(message.strMessage, c.message);
        EXPECT_EQ(message.nIcon, c.icon);
        EXPECT_EQ(message.followUp, c.followUp);
    }
    EXPECT_STREQ(kMessageCaption, "Kestrava");
}

TEST(ApplyMessageTest, AnInterruptedPreviousChangeIsSaidAfterTheOutcome) {
    // The third argument reports the interrupted earlier change. It only adds a paragraph: the
    // sentence for the present outcome and its follow-up stay those of a plain Applied.
    const ApplyMessage message = GetApplyMessage(false, ChangeOutcome::Applied, true);
    EXPECT_EQ(message.strMessage, std::string("Successfully Disabled 'Windows Automatic Updates' on your system.\n\n") +
                                      kPreviousChangeInterruptedText);
    EXPECT_EQ(message.followUp, ApplyFollowUp::ShowAppliedStatus);
}

TEST(ApplyMessageTest, AChangeAnotherSourceWillUndoIsAWarningThatNamesIt) {
    // The last argument is appended word for word after a blank line. The sentence still reports
    // success; only the icon is raised to a warning.
    const ApplyMessage message =
        GetApplyMessage(false, ChangeOutcome::AppliedOtherSourceDiffers, false, "The local Group Policy (x) sets y.");
    EXPECT_EQ(message.strMessage, "Successfully Disabled 'Windows Automatic Updates' on your system.\n\n"
                                  "The local Group Policy (x) sets y.");
    EXPECT_EQ(message.nIcon, kIconWarning);
    EXPECT_EQ(message.followUp, ApplyFollowUp::ShowAppliedStatus) << "the change is on the machine";
}

// A Home edition after any change that wrote the policy, the Medic service
// after a disable: one paragraph each, after the outcome.
TEST(ApplyMessageTest, TheEditionAndTheMedicServiceAreParagraphsOfTheirOwn) {
    // One result is changed step by step, so each expectation depends on the fields set before it.
    ChangeResult result;
    result.policy.bDone = true;
    result.outcome = ChangeOutcome::Applied;
    EXPECT_EQ(GetMachineParagraphs(false, result), "");
    result.after.edition.editionId = "CoreN";
    result.after.bMedicService = true;
    // Built after the edition is set, because the text is made from the edition.
    const std::string home = HomeEditionText(result.after.edition);
    EXPECT_EQ(GetMachineParagraphs(false, result), "\n\n" + home + "\n\n" + kMedicServiceText);
    // The Medic flag is still set here; enabling alone drops its paragraph, while the edition's
    // paragraph stays for both directions.
    EXPECT_EQ(GetMachineParagraphs(true, result), "\n\n" + home);
    result.after.edition.editionId = "Professional";
    EXPECT_EQ(GetMachineParagraphs(true, result), "");
    result.after.edition.editionId = "Core";
    // The edition is Home again, the Medic flag is still set and the direction is disable, so both
    // paragraphs would be due. They are left out because the policy was not written.
    result.policy.bDone = false;
    result.outcome = ChangeOutcome::Refused;
    EXPECT_EQ(GetMachineParagraphs(false, result), "");
}

TEST(StatusViewTest, TheToolTipSaysSoWhileAnotherSourceSetsOtherValues) {
    // The differences passed below refer to these sources by position: {1, {0}} is about the
    // domain policy at index 1. Reordering the sources would change what every expectation means.
    std::vector<PolicySource> sources(3);
    sources[0].kind = PolicySourceKind::LocalGroupPolicy;
    sources[1].kind = PolicySourceKind::DomainGroupPolicy;
    sources[2].kind = PolicySourceKind::Mdm;
    const std::string groupPolicy = "\r\nGroup Policy on this machine sets other values and will put its own back.";
    const std::string mdm = "\r\nThe MDM policy on this machine sets other values, and Windows Update follows it.";
    EXPECT_EQ(GetOtherSourcesToolTip(sources, {}), "");
    EXPECT_EQ(GetOtherSourcesToolTip(sources, {{1, {0}}}), groupPolicy);
    // Local and domain policy share one line, which is not repeated when both differ. The number
    // of entries in the inner list does not alter it either.
    EXPECT_EQ(GetOtherSourcesToolTip(sources, {{0, {0}}, {1, {0, 1}}}), groupPolicy);
    EXPECT_EQ(GetOtherSourcesToolTip(sources, {{2, {0}}}), mdm);
    // Group Policy comes before MDM when both differ, each with its own line.
    EXPECT_EQ(GetOtherSourcesToolTip(sources, {{0, {0}}, {2, {0}}}), groupPolicy + mdm);
}

// All four combinations are tried, as either condition alone must leave the tip empty.
TEST(StatusViewTest, TheGuardIsNamedOnlyWhileItRunsAndThePolicyTurnsUpdatesOff) {
    EXPECT_EQ(GetGuardToolTip(true, true), "\r\nThe Windows Update service's start type is kept by Kestrava Guard.");
    EXPECT_EQ(GetGuardToolTip(true, false), "");
    EXPECT_EQ(GetGuardToolTip(false, true), "");
    EXPECT_EQ(GetGuardToolTip(false, false), "");
}

}  // namespace
}  // namespace kestrava
