// [Engine][Clock] the steady clock stands still while paused (a hidden browser page).
#include <gtest/gtest.h>

#include "engine/Clock.h"

namespace {

TEST(SteadyClock, StandsStillWhilePausedAndGoesOnFromThereWhenResumed) {
    engine::SteadyClock clock;
    clock.Pause();
    EXPECT_TRUE(clock.paused());
    const double at = clock.Now();
    clock.Pause();  // a second pause keeps the first one's moment
    EXPECT_EQ(clock.Now(), at);
    EXPECT_EQ(clock.Now(), at);
    clock.Resume();
    EXPECT_FALSE(clock.paused());
    const double after = clock.Now();
    EXPECT_GE(after, at);
    clock.Resume();  // resuming a running clock changes nothing
    EXPECT_GE(clock.Now(), after);
}

}  // namespace
