#pragma once

#include "pdf/pdf_layout.h"

#include <QFont>
#include <QPainter>
#include <QRectF>

class QTextLayout;

// What the blocks of the layout kit share while they are laid out and drawn: the device the
// fonts are measured on and the painter, both addressed in points.
namespace pdf {

struct LayoutContext {
    QPaintDevice* device = nullptr;
    double k = 1;  // device units per point

    QFont font(const TextStyle& style) const;
};

class Canvas {
public:
    Canvas(QPainter& painter, double k) : p_(painter), k_(k) {}
    QPainter& painter() { return p_; }
    double k() const { return k_; }

    void fillRect(const QRectF& r, const QColor& color);
    void strokeRect(const QRectF& r, const QColor& color, double width, double radius = 0);
    void fillRoundedRect(const QRectF& r, const QColor& color, double radius);
    void line(QPointF a, QPointF b, const QColor& color, double width);
    void image(const QRectF& r, const QImage& image);
    // One line of a laid-out text, its top at y.
    void textLine(const QTextLayout& layout, int line, double x, double y, const QColor& color);

private:
    QRectF dev(const QRectF& r) const { return {r.x() * k_, r.y() * k_, r.width() * k_, r.height() * k_}; }
    QPainter& p_;
    double k_;
};

// Slices painted one under the other as one piece that never splits.
Slice joinSlices(Slices slices);
double slicesHeight(const Slices& slices);
// Wraps the layout's text into lines of width points (k device units each), one under the
// other, aligned: what every text block of the kit lays out.
void layTextLines(QTextLayout& layout, Align align, double width, double k);
// The slices moved right by dx.
Slices shiftSlices(Slices slices, double dx);

}  // namespace pdf
