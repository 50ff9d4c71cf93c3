// Twenty rounds of four changes started together; the soak runs 300.
#include "tests/e2e/concurrent_changes.h"

namespace kestrava::e2e {
namespace {

TEST_F(ConcurrentChanges, EveryRoundEndsInOneChangesWholeResult) {
    EXPECT_TRUE(RunRounds(20));
}

}  // namespace
}  // namespace kestrava::e2e
