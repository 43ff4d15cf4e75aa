// The pairing limits on the fake clock: what an address and all addresses together may guess.
#include "backend/display_pairing_limits.h"

#include "support/test_world.h"

#include <gtest/gtest.h>

using backend::DisplayPairingLimits;

TEST(DisplayPairingLimits, GuessesSentTogetherCountBeforeTheyEnd) {
    TestWorld world;
    DisplayPairingLimits limits(world.clock);
    // An empty optional lets the guess go ahead, and a value refuses it. None of these five has
    // ended yet, so begin itself must count them for the sixth to be refused.
    for (int i = 0; i < 5; ++i) ASSERT_FALSE(limits.begin("10.0.0.1")) << i;
    EXPECT_TRUE(limits.begin("10.0.0.1")) << "five still being checked";
    EXPECT_FALSE(limits.begin("10.0.0.2"));
    limits.end("10.0.0.2", false);
    for (int i = 0; i < 5; ++i) limits.end("10.0.0.1", false);
    EXPECT_FALSE(limits.begin("10.0.0.1")) << "right codes lock nothing";
    limits.end("10.0.0.1", false);
}

TEST(DisplayPairingLimits, FiveFailuresLockAnAddressForTenMinutesAndAHundredAMinuteStopEveryone) {
    TestWorld world;
    DisplayPairingLimits limits(world.clock);
    for (int i = 0; i < 5; ++i) {
        ASSERT_FALSE(limits.begin("10.0.0.1"));
        limits.end("10.0.0.1", true);
    }
    const std::optional<int> locked = limits.begin("10.0.0.1");
    ASSERT_TRUE(locked);
    EXPECT_EQ(*locked, 600);
    // 600 seconds given in milliseconds. The step also takes the five failures out of the last
    // minute, so the shared count below starts from zero.
    world.clock.advance(600'000);
    EXPECT_FALSE(limits.begin("10.0.0.1"));
    limits.end("10.0.0.1", false);

    for (int i = 0; i < 100; ++i) {
        const QString address = QStringLiteral("10.1.%1.%2").arg(i / 4).arg(i % 4);
        ASSERT_FALSE(limits.begin(address)) << i;
        limits.end(address, true);
    }
    EXPECT_TRUE(limits.begin("10.9.9.9")) << "a hundred failures within the minute";
    world.clock.advance(60'000);
    EXPECT_FALSE(limits.begin("10.9.9.9"));
}
