// The window as it opens: the status read from the policy and the service,
// and the opposite action offered.
#include "tests/e2e/e2e_fixture.h"

#include "res/resource.h"

namespace kestrava::e2e {
namespace {

struct OpeningCase {
    const char* name;
    MachineState machine;
    bool offersEnable;
};

// Test names and messages show the row's name, not its bytes.
void PrintTo(const OpeningCase& row, std::ostream* out) {
    *out << row.name;
}

class E2eOpening : public KestravaE2eTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(E2eOpening, OffersTheOppositeOfTheStatus) {
    const OpeningCase& row = GetParam();
    SCOPED_TRACE(::testing::Message() << "machine " << row.machine);
    ASSERT_TRUE(PrepareAndStart(row.machine));

    EXPECT_EQ(App().ReadState(), Offering(row.offersEnable));
    EXPECT_EQ(App().ComboItems(IDC_OPTIONS_COMBO),
              (std::vector<std::string>{"Let me choose when to Download and Install Updates",
                                        "Automatically Download but let me choose when to Install Updates",
                                        "Automatically Download and Install Updates"}));
    EXPECT_FALSE(App().HasMessageBox());
}

INSTANTIATE_TEST_SUITE_P(
    Machines, E2eOpening,
    ::testing::Values(
        // No policy at all and the service on demand: updates are on.
        OpeningCase{"FreshMachine", kFreshMachine, false},
        OpeningCase{"PolicyOnServiceAutomatic", {0, SERVICE_AUTO_START}, false},
        // The policy says on, but a disabled service still means off.
        OpeningCase{"PolicyOnServiceDisabled", {0, SERVICE_DISABLED}, true},
        // Any nonzero NoAutoUpdate is off whatever the service says.
        OpeningCase{"PolicyOffServiceAutomatic", {1, SERVICE_AUTO_START}, true}),
    [](const ::testing::TestParamInfo<OpeningCase>& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace kestrava::e2e
