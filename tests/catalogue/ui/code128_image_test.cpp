/*
 * Checks the Code 128 pictures by decoding them again with the camera's own decoder, by comparing
 * sizes and by trying texts that must be refused.
 */
#include "catalogue/ui/code128_image.h"

#include "catalogue/ui/zxing_camera_source.h"

#include <gtest/gtest.h>

TEST(Code128Image, ReadsBackAsCode128WithItsText) {
    for (const QString text : {QStringLiteral("4006381333931"), QStringLiteral("ABC-123 x"), QStringLiteral("0")}) {
        const auto image = code128Image(text);
        ASSERT_TRUE(image) << text.toStdString();
        const auto found = ZxingCameraSource::decode(*image);
        ASSERT_EQ(found.size(), 1u) << text.toStdString();
        EXPECT_EQ(found.front().text, text);
        EXPECT_EQ(found.front().format, QStringLiteral("Code128"));
    }
}

TEST(Code128Image, ModuleWidthScalesTheBarsAndTheTextSitsBelowThem) {
    const auto thin = code128Image(QStringLiteral("4006381333931"), 56, 1);
    // The same text gives the same number of modules, so tripling the module width triples the
    // whole picture exactly, blank margins included.
    const auto wide = code128Image(QStringLiteral("4006381333931"), 56, 3);
    ASSERT_TRUE(thin && wide);
    EXPECT_EQ(wide->width(), thin->width() * 3);
    EXPECT_GT(thin->height(), 56);
    // The quiet zone is blank.
    for (int y = 0; y < thin->height(); ++y) EXPECT_EQ(thin->pixel(2, y), QColor(Qt::white).rgb());
}

TEST(Code128Image, TextsTheSymbolCannotCarryGiveNone) {
    // Refused are an empty text, a letter outside ASCII, a control character and 81 characters,
    // one more than the longest accepted.
    for (const QString text : {QString(), QStringLiteral("café"), QStringLiteral("tab\there"), QString(81, QLatin1Char('1'))})
        EXPECT_FALSE(code128Image(text)) << text.toStdString();
    EXPECT_TRUE(code128Image(QString(80, QLatin1Char('1'))));
}
