// Three hundred rounds of four changes started together, in three runs of
// a hundred so that each stays well inside the soak's time limit per test.
#include "tests/e2e/concurrent_changes.h"

namespace kestrava::e2e {
namespace {

class ConcurrentChangesSoak : public ConcurrentChanges, public ::testing::WithParamInterface<int> {};

TEST_P(ConcurrentChangesSoak, EveryRoundEndsInOneChangesWholeResult) {
    EXPECT_TRUE(RunRounds(100));
}

INSTANTIATE_TEST_SUITE_P(HundredRounds, ConcurrentChangesSoak, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace kestrava::e2e
