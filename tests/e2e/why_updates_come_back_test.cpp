// The window where updates may come back: the status tip says what the
// System log records of the service set back to start (read after the
// window has opened), and a change's result says what a Home edition and
// the Medic service mean for it.
#include "tests/e2e/e2e_fixture.h"

#include <string>

#include "res/resource.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/status_display.h"
#include "tests/e2e/user_input.h"
#include "tests/support/edition_state.h"
#include "tests/support/event_log_count.h"

namespace kestrava::e2e {
namespace {

using E2eWhyUpdatesComeBack = KestravaE2eTest;

// An empty System log (Wine's): the tip says that no record was found,
// never a guess. Of a log that holds records, only the tip's start is known.
TEST_F(E2eWhyUpdatesComeBack, TheStatusTipSaysWhatTheSystemLogRecords) {
    const bool bSystemLogEmpty = test::EventLogRecordCount(L"System") == 0;
    ASSERT_TRUE(PrepareAndStart(MachineState{1, SERVICE_DEMAND_START}));
    const HWND status = App().Control(IDC_STATUS_BUTTON);
    const std::string start =
        "Current AutoUpdate Status: DISABLED\r\nThe policy turns Automatic Updates off, but the Windows Update "
        "service is set to start again";
    const std::string expected = start +
        "; the System log holds no record of a change to its start type in the period searched (the System log: 0 "
        "records of the last 30 days).";
    std::string tip;
    EXPECT_TRUE(WaitUntil([&] {
        tip = TipShownOver(App(), status);
        return bSystemLogEmpty ? tip == expected : tip.rfind(start + ";", 0) == 0;
    }, std::chrono::seconds(30))) << tip;
}

TEST_F(E2eWhyUpdatesComeBack, ADisableSaysWhatAHomeEditionAndTheMedicServiceMeanForIt) {
    test::EditionIdGuard edition(L"Core");
    ASSERT_TRUE(edition.Set());
    test::MedicServiceGuard medic;
    ASSERT_TRUE(medic.Exists());
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));

    ASSERT_TRUE(MovePointerTo(RestingPointOf(App().Dialog())));
    App().ClickActionButton();
    MessageBoxContent message;
    ASSERT_TRUE(App().AnswerMessageBox(message));
    EXPECT_EQ(message.text,
              "Successfully Disabled 'Windows Automatic Updates' on your system.\n\nThis is a Home edition of "
              "Windows (EditionID Core): Microsoft documents the Automatic Updates policy for the Pro, Enterprise "
              "and Education editions; on this edition only the Windows Update service setting is certain to take "
              "effect.\n\nThis Windows has the Windows Update Medic Service (WaaSMedicSvc), which may set the "
              "Windows Update service back to start; the policy keeps automatic updates off where the edition "
              "honours it.");
    EXPECT_EQ(message.icon, MessageBoxIcon::Information);
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_DISABLED);
    EXPECT_TRUE(test::MedicServiceInstalled());
}

}  // namespace
}  // namespace kestrava::e2e
