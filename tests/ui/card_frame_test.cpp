// The copied corners and edges must give what the frame drawn stroke by stroke gives: the
// shadow's rings were only ever composed in another order, so a channel may differ by the
// rounding of a translucent step, never by a seam or a missing edge.
#include "ui/card_frame.h"

#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Paints one frame on a fresh page-coloured image, by copies or stroke by stroke. Everything else
// is the same for both ways, so a differing pixel can only come from the way of painting.
QImage drawn(const QSize& size, int scale, const QMargins& margins, const CardFrame::Look& look, bool copies) {
    // The image is sized in device pixels while the painter works in logical ones: a 260 x 120
    // frame at scale 2 gets 520 x 240 pixels and is still painted as 260 x 120.
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Theme::pageBackground);
    QPainter p(&image);
    if (copies) CardFrame::paint(p, size, margins, look);
    else CardFrame::paintDirect(p, size, margins, look);
    return image;
}

// Gives the worst gap of any single channel, alpha included, over all pixels. Both images must
// have the same size, since b is read with a's width and height.
int largestDifference(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            most = std::max({most, std::abs(qRed(ra[x]) - qRed(rb[x])), std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                             std::abs(qBlue(ra[x]) - qBlue(rb[x])), std::abs(qAlpha(ra[x]) - qAlpha(rb[x]))});
    }
    return most;
}

TEST(CardFrame, CopiedCornersAndEdgesMatchTheFrameDrawnStrokeByStroke) {
    const QMargins card = Card::shadowMargins();
    const CardFrame::Look plain{Qt::white, Theme::alpha(Theme::border, 0.7), Theme::alpha(Theme::darkText, 0.04), 14, 4, 16};
    CardFrame::Look pressed = plain;
    // The same shadow and border as `plain` with only the face changed, to about 245 instead of
    // 255 per channel, so corners kept for one look must not serve the other.
    pressed.fill = QColor(Qt::white).darker(104);
    const CardFrame::Look strong{Theme::alpha(Theme::brand, 0.5), Theme::brand, QColor(0, 0, 0, 90), 22, 6, 18};
    const CardFrame::Look flat{Qt::white, Theme::border, Qt::transparent, 8, 0, 0};
    struct Case {
        const char* name;
        QSize size;
        int scale;
        QMargins margins;
        CardFrame::Look look;
    };
    // Besides ordinary cards these cover a face that lets the shadow through, no margins at all,
    // two device pixels per unit, and sizes near or below what the corners need, where little or
    // no edge is left between them.
    const Case cases[] = {
        {"large card", {800, 440}, 1, card, plain},
        {"pressed", {370, 180}, 1, card, pressed},
        {"translucent face, deep shadow", {300, 160}, 1, QMargins(10, 6, 10, 16), strong},
        {"no shadow", {200, 90}, 1, QMargins(), flat},
        {"twice the pixels", {260, 120}, 2, card, plain},
        {"just over its corners", {45, 65}, 1, card, plain},
        {"smaller than its corners", {30, 30}, 1, card, plain},
    };
    for (const Case& c : cases) {
        const QImage direct = drawn(c.size, c.scale, c.margins, c.look, false);
        const QImage copied = drawn(c.size, c.scale, c.margins, c.look, true);
        // Two steps out of 255 allow for rounding in translucent layers; a missing edge would
        // differ by far more.
        EXPECT_LE(largestDifference(direct, copied), 2) << c.name;
        // Painted again from the kept corners, the same pixels.
        EXPECT_EQ(drawn(c.size, c.scale, c.margins, c.look, true), copied) << c.name;
    }
}

TEST(CardFrame, AFrameUnderAScaleIsDrawnStrokeByStroke) {
    const CardFrame::Look look{Qt::white, Theme::border, Theme::alpha(Theme::darkText, 0.04), 14, 4, 16};
    const QSize size(200, 100);
    // 200 x 100 under a scale of 1.5 covers exactly 300 x 150 pixels.
    QImage direct(size * 3 / 2, QImage::Format_ARGB32_Premultiplied);
    direct.fill(Qt::white);
    QImage copied = direct;
    {
        // The block ends the painter before the image is compared.
        QPainter p(&direct);
        p.scale(1.5, 1.5);
        CardFrame::paintDirect(p, size, Card::shadowMargins(), look);
    }
    {
        QPainter p(&copied);
        p.scale(1.5, 1.5);
        CardFrame::paint(p, size, Card::shadowMargins(), look);
    }
    // No tolerance here: under a painter scale both calls must take the same path, so the images
    // are identical.
    EXPECT_EQ(direct, copied);
}

}  // namespace
