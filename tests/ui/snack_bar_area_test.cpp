/*
 * Shows a snack bar on a fake clock and finds its host by walking from a widget.
 */
#include "clock/clock.h"
#include "ui/snack_bar_area.h"

#include <gtest/gtest.h>

TEST(SnackBar, FoundFromAChildAndHiddenAfterItsTime) {
    platform::FakeClock clock;
    auto* page = new QWidget;
    auto* button = new QWidget(page);
    SnackBarArea area(page, clock);
    ASSERT_EQ(SnackBarHost::nearest(button), static_cast<SnackBarHost*>(&area));
    SnackBarHost::nearest(button)->showSnackBar("Hors ligne", 2000);
    EXPECT_EQ(area.currentText(), "Hors ligne");
    // The bar was given 2000: at 1999 it is still up, and one more takes it down.
    clock.advance(1999);
    EXPECT_TRUE(area.isShowing());
    clock.advance(1);
    EXPECT_FALSE(area.isShowing());
    area.showSnackBar("A");
    area.hideCurrentSnackBar();
    EXPECT_FALSE(area.isShowing());
    QWidget orphan;
    EXPECT_EQ(SnackBarHost::nearest(&orphan), nullptr);
}
