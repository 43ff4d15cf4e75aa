/*
 * Checks how HexColor splits a text into alpha, red, green and blue, and which texts it refuses by
 * throwing.
 */
#include "foundation/hex_color.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(HexColor, ReadsRgbAndArgbTexts) {
    struct Case { QString text; int a, r, g, b; };
    // Eight digits put alpha first; six digits get alpha 0xFF. "FFF" is the number 0x00000FFF, so
    // green is 0x0F and blue 0xFF.
    const std::vector<Case> cases = {
        {"#1e88e5", 0xFF, 0x1E, 0x88, 0xE5},
        {"1E88E5", 0xFF, 0x1E, 0x88, 0xE5},
        {"#801E88E5", 0x80, 0x1E, 0x88, 0xE5},
        {"FFF", 0x00, 0x00, 0x0F, 0xFF},  // not 6 digits: read as it stands, fully transparent
        {"##00ff00", 0xFF, 0x00, 0xFF, 0x00},
        {"1FF1E88E5", 0xFF, 0x1E, 0x88, 0xE5},  // only the low 32 bits count
    };
    for (const auto& c : cases) {
        const HexColor color(c.text);
        EXPECT_EQ(color.alpha(), c.a) << c.text.toStdString();
        EXPECT_EQ(color.red(), c.r) << c.text.toStdString();
        EXPECT_EQ(color.green(), c.g) << c.text.toStdString();
        EXPECT_EQ(color.blue(), c.b) << c.text.toStdString();
    }
}

TEST(HexColor, TextThatIsNotHexadecimalThrows) {
    // The last text has 17 digits, one more than 64 bits can hold.
    for (const QString bad : {"", "#", "zz1122", "#12 345", "0x1E88E5", "11112222333344445"})
        EXPECT_THROW(HexColor{bad}, std::invalid_argument) << bad.toStdString();
}

}  // namespace
