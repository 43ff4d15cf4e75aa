#pragma once

#include <QColor>
#include <QMargins>
#include <QSize>

class QPainter;
class QRect;

// A card's shadow, face and border, as Card draws them. The shadow's stacked translucent
// rings cover the whole card nine times, which made large cards the dearest part of a
// screen's paint; the corners and edges are painted once per look and copied instead.
namespace CardFrame {

struct Look {
    QColor fill;
    QColor border;
    QColor shadow;
    qreal radius = 14;
    qreal shadowY = 4;
    qreal shadowBlur = 16;
};

// The frame in a widget of the given size whose margins hold the shadow.
void paint(QPainter& p, const QSize& widget, const QMargins& margins, const Look& look);
// The same drawn stroke by stroke, as the copied corners and edges were painted.
void paintDirect(QPainter& p, const QSize& widget, const QMargins& margins, const Look& look);

// A flat card as the painted lists and sheets draw it: the surface, a one-pixel border on the
// pixel grid and 12-pixel corners, no shadow. Leaves antialiasing on, pen and brush set.
void paintFlat(QPainter& p, const QRect& card, const QColor& border);
void paintFlat(QPainter& p, const QRect& card);  // the theme's border

}  // namespace CardFrame
