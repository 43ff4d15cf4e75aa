/*
 * Steps a fake clock through an entrance animation and reads the body's opacity effect and the
 * layout's top margin, which carry the fade and the rise.
 */
#include "clock/clock.h"
#include "ui/entrance_animation.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(EntranceAnimation, FadesAndRisesOnTheClockAndEndsExactlyInPlace) {
    platform::FakeClock clock;
    QWidget body;
    auto* layout = new QVBoxLayout(&body);
    layout->setContentsMargins(4, 0, 4, 2);
    body.resize(300, 1000);
    EntranceAnimation* a = EntranceAnimation::play(clock, &body, layout);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(body.graphicsEffect());
    ASSERT_TRUE(effect);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.0);
    EXPECT_EQ(layout->contentsMargins().top(), 300);  // 30 % of the height below its place

    clock.advance(300);
    EXPECT_GT(effect->opacity(), 0.0);
    EXPECT_LT(effect->opacity(), 1.0);
    EXPECT_GT(layout->contentsMargins().top(), 0);
    EXPECT_LT(layout->contentsMargins().top(), 300);
    EXPECT_TRUE(a->running());

    // The rise ends at 600 ms, the fade at 800.
    clock.advance(320);
    // At 300 + 320 = 620 ms the rise is over while the fade still has 180 ms to go.
    EXPECT_EQ(layout->contentsMargins().top(), 0);
    clock.advance(200);
    // At 820 ms both are over. The effect is gone from the body, so `effect` is not read any more.
    EXPECT_FALSE(a->running());
    EXPECT_EQ(body.graphicsEffect(), nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins(4, 0, 4, 2));
}
