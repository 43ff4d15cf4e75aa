#include "foundation/key_pad_state.h"

#include <gtest/gtest.h>

using Next = KeyPadState::Next;

namespace {

TEST(KeyPadState, ValidateClosesWithTheAmountOrStaysForTheCallersOnPress) {
    KeyPadState usd({"", true, "USD", {}});
    for (const char* k : {"1", "2", ",", "5"}) usd.pressKey(k);
    EXPECT_EQ(usd.preview(), "12,50 $");
    EXPECT_EQ(usd.validate(), Next::Close);
    EXPECT_EQ(usd.result(), 1250);

    std::vector<qint64> pressed;
    KeyPadState withPress({"", false, "", [&](qint64 v) { pressed.push_back(v); }});
    withPress.pressKey("7");
    EXPECT_EQ(withPress.validate(), Next::Stay);
    EXPECT_EQ(withPress.cancel(), Next::Stay);
    EXPECT_EQ(pressed, (std::vector<qint64>{7, 0}));
    EXPECT_EQ(withPress.result(), 7);  // dismissing now returns the earlier validation
}

TEST(KeyPadState, AnIntegerKeypadGivenANonIntegerTextActsAsCancel) {
    KeyPadState s({"", false, "", {}});
    s.pressKey("3");
    EXPECT_EQ(s.validate(), Next::Close);
    s.setDirectText("12,5");
    EXPECT_EQ(s.validate(), Next::Close);
    EXPECT_EQ(s.result(), 3);  // kept from the earlier validation
    s.setDirectText("1 234.5");
    EXPECT_EQ(s.text(), "1234,5");
}

TEST(KeyPadState, WithoutACurrencyTwoDecimalsAreAllowedOnlyInMoneyMode) {
    KeyPadState gnf({"", true, "GNF", {}});
    EXPECT_FALSE(gnf.decimalsAllowed());
    KeyPadState usd({"", true, " usd", {}});
    EXPECT_TRUE(usd.decimalsAllowed());
    for (const char* k : {"1", ",", "2", "3", "4"}) usd.pressKey(k);
    // The exact code " usd" has no decimals in the currency table: the limit falls to 0 and
    // no decimal digit follows the mark.
    EXPECT_EQ(usd.text(), "1,");
}

}  // namespace
