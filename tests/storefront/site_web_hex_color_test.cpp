// The accent colour's text, read and written.
#include "storefront/site_web_hex_color.h"

#include <gtest/gtest.h>

// Six digits give an opaque colour, so 0F766E becomes 0xFF0F766E, while eight digits carry the
// alpha first, as in 800F766E. Outer spaces, lower case and a doubled # are accepted; blank text,
// non-hex digits and colour names yield no value.
TEST(SiteWebHexColor, ParsesThroughHexColor) {
    const struct {
        const char* text;
        bool reads;
        QRgb argb;
    } cases[] = {{"", false, 0},          {"   ", false, 0},           {"#0F766E", true, 0xFF0F766E},
                 {" 0f766e ", true, 0xFF0F766E}, {"##0f766e", true, 0xFF0F766E}, {"#800F766E", true, 0x800F766E},
                 {"#zz0000", false, 0},   {"red", false, 0}};
    for (const auto& c : cases) {
        const auto colour = siteWebParseHexColor(QString::fromUtf8(c.text));
        ASSERT_EQ(colour.has_value(), c.reads) << c.text;
        if (colour) {
            EXPECT_EQ(colour->rgba(), c.argb) << c.text;
        }
    }
}

TEST(SiteWebHexColor, WritesSixUpperCaseDigitsWithoutOpacity) {
    EXPECT_EQ(siteWebColorToHex(QColor(0x0f, 0x76, 0x6e)), "#0F766E");
    EXPECT_EQ(siteWebColorToHex(QColor(0, 0, 5)), "#000005");
    // The alpha of 100 is dropped, so the text holds red, green and blue alone.
    EXPECT_EQ(siteWebColorToHex(QColor(0x1d, 0x4e, 0xd8, 100)), "#1D4ED8");
    // Unreadable text falls back to the default 006633.
    EXPECT_EQ(siteWebColorOrDefault("nope"), QColor(0x00, 0x66, 0x33));
}
