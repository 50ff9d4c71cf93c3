#include "common/unique_handle.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kestrava {
namespace {

// Handles are ints; -1 is "no handle". Every close is recorded.
std::vector<int> g_closed;

struct CountingTraits {
    using Handle = int;
    static Handle Invalid() { return -1; }
    static void Close(Handle handle) { g_closed.push_back(handle); }
};
using Handle = UniqueHandle<CountingTraits>;

class UniqueHandleTest : public ::testing::Test {
protected:
    void SetUp() override { g_closed.clear(); }
};

TEST_F(UniqueHandleTest, ClosesOnceAtScopeEndAndNeverTheInvalidValue) {
    {
        Handle empty;
        Handle held(7);
        EXPECT_FALSE(empty);
        EXPECT_TRUE(held);
        EXPECT_EQ(held.Get(), 7);
    }
    EXPECT_EQ(g_closed, std::vector<int>{7});
}

TEST_F(UniqueHandleTest, MovingHandsOverOwnership) {
    {
        Handle first(1);
        Handle second(std::move(first));
        EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): checking the moved-from state
        EXPECT_EQ(second.Get(), 1);

        Handle third(3);
        third = std::move(second);  // closes 3, takes over 1
        EXPECT_EQ(g_closed, std::vector<int>{3});
        EXPECT_EQ(third.Get(), 1);

        Handle& alias = third;
        third = std::move(alias);  // self-move keeps the handle open
        EXPECT_EQ(third.Get(), 1);
        EXPECT_EQ(g_closed, std::vector<int>{3});
    }
    // Only the last owner closes 1 at the end of the scope; the two moved-from handles add
    // nothing.
    EXPECT_EQ(g_closed, (std::vector<int>{3, 1}));
}

TEST_F(UniqueHandleTest, ReleaseGivesUpAndReceiveClosesFirst) {
    Handle handle(4);
    // Release closes nothing: 4 is missing from the lists compared below.
    EXPECT_EQ(handle.Release(), 4);
    EXPECT_FALSE(handle);

    handle.Reset(5);
    // Receive returns the address of the stored value, so what is written there is owned at once,
    // without a Reset.
    int* out = handle.Receive();  // what an open call would fill in
    EXPECT_EQ(g_closed, std::vector<int>{5});
    EXPECT_EQ(*out, -1);
    *out = 6;
    EXPECT_EQ(handle.Get(), 6);
    handle.Reset();
    EXPECT_EQ(g_closed, (std::vector<int>{5, 6}));
}

// The shape of most Windows close calls: a pointer handle, a result.
std::vector<const int*> g_closedPointers;
int ClosePointer(const int* handle) {
    g_closedPointers.push_back(handle);
    return 1;
}

TEST(NullHandleTraitsTest, NullIsNoHandleAndTheCloseCallGetsTheHandle) {
    g_closedPointers.clear();
    const int objects[2] = {};
    {
        UniqueHandle<NullHandleTraits<const int*, &ClosePointer>> empty, first(&objects[0]);
        EXPECT_FALSE(empty);
        // Reset closes the old pointer before the scope ends, and the new one is left for the
        // destructor.
        first.Reset(&objects[1]);
        EXPECT_EQ(g_closedPointers, std::vector<const int*>{&objects[0]});
    }
    EXPECT_EQ(g_closedPointers, (std::vector<const int*>{&objects[0], &objects[1]}));
}

}  // namespace
}  // namespace kestrava
