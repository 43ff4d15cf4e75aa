// Lines drawn from kept layouts must be the pixels drawText gives for the same rectangle,
// including the texts that take drawText's own path (clipped, broken, struck through).
#include "selling/ui/painted_text.h"

#include "support/ui_theme_once.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

QImage painted(const std::function<void(QPainter&)>& draw) {
    QImage img(220, 60, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x1A, 0x1D, 0x21));
    draw(p);
    return img;
}

}  // namespace

TEST(PaintedFont, LinesArePaintedAsDrawTextPaintsThem) {
    testui::installTheme();
    struct Case {
        QString text;
        QRectF rect;
        bool strikeOut;
    };
    const std::vector<Case> cases{
        {QStringLiteral("Coca-Cola 33 cl"), QRectF(3.5, 2.25, 180, 21.6), false},
        {QStringLiteral("1 000"), QRectF(10, 20, 150, 17), false},
        {QStringLiteral("Eau minérale Coyah 1,5 L"), QRectF(12.4, 10.8, 70, 20), false},  // wider than its box
        {QStringLiteral("Thé vert"), QRectF(12, 10, 150, 8), false},                        // taller than its box
        {QStringLiteral("Deux\nlignes"), QRectF(10, 4, 150, 50), false},
        {QStringLiteral("1 500"), QRectF(10.3, 20.7, 150, 16), true},
        {QString(), QRectF(10, 10, 150, 20), false},
    };
    for (const Case& c : cases) {
        PaintedFont& font = PaintedFont::of(15, 600, c.strikeOut);
        const QImage expected = painted([&](QPainter& p) {
            p.setFont(font.font());
            p.drawText(c.rect, Qt::AlignLeft | Qt::AlignVCenter, c.text);
        });
        // Twice: the first lays the line out, the second draws what was kept.
        for (int round = 0; round < 2; ++round)
            EXPECT_TRUE(painted([&](QPainter& p) { font.drawLine(p, c.rect, c.text); }) == expected)
                << c.text.toStdString() << " round " << round;
    }
}

TEST(PaintedFont, AWrappedNameKeepsItsLinesAndEllipsis) {
    testui::installTheme();
    PaintedFont& font = PaintedFont::of(15, 600);
    const QString name = QStringLiteral("Eau minérale Coyah 1,5 L en bouteille consignée");
    const double step = font.height() * 1.2;
    // Two lines of 120: the first breaks at a word, the second ends in an ellipsis.
    const QImage wrapped = painted([&](QPainter& p) {
        EXPECT_DOUBLE_EQ(font.drawWrapped(p, QRectF(4, 2, 120, 2 * step), name, 2), 2 * step);
    });
    const QImage lines = painted([&](QPainter& p) {
        p.setFont(font.font());
        p.drawText(QRectF(4, 2, 120, step), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Eau minérale"));
        p.drawText(QRectF(4, 2 + step, 120, step), Qt::AlignLeft | Qt::AlignVCenter,
                   font.metrics().elidedText(QStringLiteral("Coyah 1,5 L en bouteille consignée"), Qt::ElideRight, 120));
    });
    EXPECT_TRUE(wrapped == lines);
    // Two lines without an ellipsis, drawn from the layout that broke them, twice (laid out,
    // then kept), at a fractional position.
    const QString twoLines = QStringLiteral("Eau minérale Coyah");
    for (int round = 0; round < 2; ++round) {
        const QImage kept = painted([&](QPainter& p) {
            EXPECT_DOUBLE_EQ(font.drawWrapped(p, QRectF(4.5, 2.25, 120, 2 * step), twoLines, 2), 2 * step);
        });
        EXPECT_TRUE(kept == painted([&](QPainter& p) {
            p.setFont(font.font());
            p.drawText(QRectF(4.5, 2.25, 120, step), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Eau minérale"));
            p.drawText(QRectF(4.5, 2.25 + step, 120, step), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Coyah"));
        })) << "round " << round;
    }
    // A short name takes one line.
    const QImage one = painted([&](QPainter& p) { EXPECT_DOUBLE_EQ(font.drawWrapped(p, QRectF(4, 2, 200, 2 * step), QStringLiteral("Sprite"), 2), step); });
    EXPECT_TRUE(one == painted([&](QPainter& p) {
        p.setFont(font.font());
        p.drawText(QRectF(4, 2, 200, step), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sprite"));
    }));
}
