// Pictures made small on the way out: bounded by width (a product's photo, an expense's receipt)
// or by the longer side, kept as they are when re-encoding would not make them smaller.
#include "foundation/picture_preparation.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QByteArray pictureBytes(int w, int h, const char* format) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0x0B, 0x8E, 0x36));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}
QSize sizeOf(const std::optional<QByteArray>& jpeg) {
    QImage image;
    return jpeg && image.loadFromData(*jpeg, "JPEG") ? image.size() : QSize();
}

}  // namespace

TEST(PicturePreparation, TheBoundTakesTheWidthOrTheLongerSide) {
    using PicturePreparation::JpegBound;
    using Side = JpegBound::Side;
    struct Case {
        QSize picture;
        int max;
        JpegBound bound;
        QSize out;
    };
    const std::vector<Case> cases{
        // By width, as before: a tall picture keeps its height in proportion.
        {{1500, 3000}, 1000, {}, {1000, 2000}},
        {{800, 3000}, 1000, {}, {800, 3000}},
        {{4000, 3000}, 2048, {Side::longer}, {2048, 1536}},
        {{1500, 3000}, 2048, {Side::longer}, {1024, 2048}},
        {{3000, 3000}, 2048, {Side::longer}, {2048, 2048}},
        {{2048, 2048}, 2048, {Side::longer}, {2048, 2048}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.picture.width() << "x" << c.picture.height() << " max " << c.max);
        EXPECT_EQ(sizeOf(PicturePreparation::narrowedJpeg(pictureBytes(c.picture.width(), c.picture.height(), "PNG"), c.max, 88, c.bound)),
                  c.out);
    }
}

TEST(PicturePreparation, OnlyWhenSmallerKeepsAPictureThatJpegWouldEnlarge) {
    using PicturePreparation::JpegBound;
    const QByteArray flatPng = pictureBytes(1000, 800, "PNG");
    // Without the rule the JPEG is given whatever its size, as the callers by width expect.
    const std::optional<QByteArray> anyway = PicturePreparation::narrowedJpeg(flatPng, 2048, 88);
    ASSERT_TRUE(anyway);
    ASSERT_GT(anyway->size(), flatPng.size());
    EXPECT_EQ(PicturePreparation::narrowedJpeg(flatPng, 2048, 88, {JpegBound::Side::longer, true}), std::nullopt);
    // Resized, the JPEG is taken even when larger than the bytes given.
    EXPECT_EQ(sizeOf(PicturePreparation::narrowedJpeg(pictureBytes(3000, 1500, "PNG"), 2048, 88, {JpegBound::Side::longer, true})),
              QSize(2048, 1024));
    EXPECT_EQ(PicturePreparation::narrowedJpeg("no picture", 2048, 88, {JpegBound::Side::longer, true}), std::nullopt);
}
