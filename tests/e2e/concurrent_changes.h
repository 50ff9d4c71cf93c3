// Changes that meet on one machine, as a fleet meets them: kestravac
// enable (with a behaviour), disable and defaults started together with an
// apply through the real window's button, round after round. After every
// round the machine must hold exactly the whole result of one of them, and
// the changes that said they succeeded must line up one after another, each
// finding what the one before it left (what each kestravac printed as its
// before and after).
#pragma once

#include <gtest/gtest.h>

#include "tests/e2e/e2e_fixture.h"

namespace kestrava::e2e {

class ConcurrentChanges : public KestravaE2eTest {
protected:
    // Starts the window with its choices set, then runs `rounds` rounds.
    // Fails with the first rounds that went wrong and how many did.
    ::testing::AssertionResult RunRounds(int rounds);
};

}  // namespace kestrava::e2e
