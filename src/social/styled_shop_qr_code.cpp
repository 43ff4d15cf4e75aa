/*
 * Encodes a text as a QR code at level H and draws it with rounded shapes instead of square
 * modules. paint is the core: it encodes, works out which modules belong to finder and alignment
 * patterns, draws the remaining dark modules as discs joined by rectangles, then draws the
 * patterns as whole shapes and the centre dot last. render wraps paint in a white image of its
 * own. The geometry derives from one module width, so the target rectangle has to be square. The
 * dot's image is shared between the painting and the PNG export.
 */
#include "social/styled_shop_qr_code.h"

#include "pdf/pdf_qr.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

namespace {
using QrM = pdf::QrMatrix;

// Centres of the alignment patterns along one axis, as the standard places them.
std::vector<int> sqrAlignmentCentres(int version) {
    // Version 1 has no alignment patterns, and returning here also keeps small versions out of the
    // division below.
    if (version < 2) return {};
    const int count = version / 7 + 2;
    const int last = 4 * version + 10;
    // Centres run back from the far edge in even steps, and the first stays at 6. Version 7: count
    // 3, last 38, step (35 / 4) * 2 = 16, giving 6, 22, 38. Version 32 is the exception: the
    // formula would give 28 where the standard has 26.
    const int step = version == 32 ? 26 : ((version * 4 + count * 2 + 1) / (count * 2 - 2)) * 2;
    std::vector<int> out(static_cast<size_t>(count));
    out[0] = 6;
    for (int i = count - 1, p = last; i >= 1; --i, p -= step) out[size_t(i)] = p;
    return out;
}

struct SqrLayout {
    std::vector<QPoint> alignments;
    // True for the three 7 x 7 corner squares; the light border around them needs no test, since
    // light modules are not drawn.
    bool inFinder(int x, int y, int n) const {
        const auto in = [](int v, int from) { return v >= from && v < from + 7; };
        return (in(x, 0) && in(y, 0)) || (in(x, n - 7) && in(y, 0)) || (in(x, 0) && in(y, n - 7));
    }
    // An alignment pattern is 5 x 5, so it reaches two modules from its centre both ways.
    bool inAlignment(int x, int y) const {
        for (const QPoint& c : alignments)
            if (std::abs(x - c.x()) <= 2 && std::abs(y - c.y()) <= 2) return true;
        return false;
    }
};

SqrLayout sqrLayout(const QrM& m) {
    SqrLayout l;
    const std::vector<int> centres = sqrAlignmentCentres(m.version());
    const int n = m.size();
    for (int cy : centres)
        for (int cx : centres) {
            // The grid of centres also falls on three finder corners, where the standard has no
            // alignment pattern. Version 7 has 45 modules and centres 6, 22, 38: nine crossings
            // less three corners leave six patterns.
            const bool finder = (cx < 9 && cy < 9) || (cx > n - 9 && cy < 9) || (cx < 9 && cy > n - 9);
            if (!finder) l.alignments.push_back(QPoint(cx, cy));
        }
    return l;
}

void sqrFinder(QPainter& p, const QRectF& r, double module, const QColor& color) {
    // A rounded ring of 7 modules and a rounded 3-module eye, shrunk to 92 %.
    const double d = 0.92;
    QPainterPath ring;
    const QRectF outer = r.adjusted(module * (1 - d) / 2, module * (1 - d) / 2, -module * (1 - d) / 2, -module * (1 - d) / 2);
    // The hole grows by as much as the outer edge shrinks. With a module of 10 the outer square is
    // 69.2 wide and the hole 50.8, so the ring is 9.2 thick.
    const QRectF inner = r.adjusted(module, module, -module, -module).adjusted(module * (d - 1) / 2, module * (d - 1) / 2,
                                                                              -module * (d - 1) / 2, -module * (d - 1) / 2);
    ring.addRoundedRect(outer, module * 2, module * 2);
    ring.addRoundedRect(inner, module * 1.2, module * 1.2);
    // Odd-even filling makes the inner shape a hole; it holds whichever way round the two outlines
    // run.
    ring.setFillRule(Qt::OddEvenFill);
    p.fillPath(ring, color);
    const QRectF eye = r.adjusted(module * 2, module * 2, -module * 2, -module * 2)
                           .adjusted(module * (1 - d) / 2, module * (1 - d) / 2, -module * (1 - d) / 2, -module * (1 - d) / 2);
    QPainterPath dot;
    dot.addRoundedRect(eye, module, module);
    p.fillPath(dot, color);
}

void sqrAlignment(QPainter& p, const QPointF& centre, double module, const QColor& color) {
    const double d = 0.95;
    QPainterPath ring;
    ring.addEllipse(centre, 2.5 * module * d, 2.5 * module * d);
    // Dividing by d widens the hole while the outer circle shrinks: radii of about 1.58 and 2.375
    // modules.
    ring.addEllipse(centre, 1.5 * module / d, 1.5 * module / d);
    ring.setFillRule(Qt::OddEvenFill);
    p.fillPath(ring, color);
    QPainterPath dot;
    dot.addEllipse(centre, 0.5 * module * d, 0.5 * module * d);
    p.fillPath(dot, color);
}
}  // namespace

namespace StyledShopQrCode {

const QImage& centerDotImage() {
    // Drawn on the first call; later calls return a reference to the same image, so callers must
    // not expect a copy of their own.
    static const QImage image = [] {
        QImage img(120, 120, QImage::Format_RGBA8888);
        img.fill(QColor(255, 255, 255, 255));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(17, 17, 17, 255));
        p.drawEllipse(QPointF(60, 60), 56, 56);
        return img;
    }();
    return image;
}

QByteArray centerDotPng() {
    QByteArray bytes;
    // The buffer writes straight into bytes. The PNG is encoded anew at each call.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    centerDotImage().save(&buffer, "PNG");
    return bytes;
}

bool paint(QPainter& p, const QRectF& rect, const QString& data, const QColor& color) {
    const QrM m = QrM::encode(data, QrM::Level::H);
    // Leaves before the painter is touched, so a failed call changes neither its state nor the
    // picture.
    if (m.isEmpty()) return false;
    const int n = m.size();
    const double module = rect.width() / double(n);
    const SqrLayout layout = sqrLayout(m);
    // The modules under the centre dot are left out: level H carries the data without them.
    const double centre = rect.width() * centerScale;
    const QRectF hole(rect.center().x() - centre / 2, rect.center().y() - centre / 2, centre, centre);
    const auto hidden = [&](int x, int y) {
        const QRectF cell(rect.left() + x * module, rect.top() + y * module, module, module);
        // Tests against the square around the dot, not the circle, and drops a module that is only
        // partly covered. At 25 modules of 10 the hole runs from 105 to 145, so columns and rows
        // 10 to 14 go: 25 modules.
        return hole.intersects(cell);
    };
    const auto isData = [&](int x, int y) {
        // The bounds come first because the loop below asks for x + 1 and y + 1, which reach n at
        // the last column and row.
        return x >= 0 && y >= 0 && x < n && y < n && m.dark(x, y) && !layout.inFinder(x, y, n) && !layout.inAlignment(x, y)
               && !hidden(x, y);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Each dark module a disc, joined to its dark right and lower neighbours: runs merge into
    // rounded strokes.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!isData(x, y)) continue;
            const QPointF c(rect.left() + (x + 0.5) * module, rect.top() + (y + 0.5) * module);
            p.drawEllipse(c, module / 2, module / 2);
            // The rectangle runs from this centre to the neighbour's at full module height,
            // covering the facing halves of both discs. Looking only right and down joins a pair
            // once.
            if (isData(x + 1, y)) p.drawRect(QRectF(c.x(), c.y() - module / 2, module, module));
            if (isData(x, y + 1)) p.drawRect(QRectF(c.x() - module / 2, c.y(), module, module));
        }
    const double finder = 7 * module;
    sqrFinder(p, QRectF(rect.left(), rect.top(), finder, finder), module, color);
    sqrFinder(p, QRectF(rect.right() - finder, rect.top(), finder, finder), module, color);
    sqrFinder(p, QRectF(rect.left(), rect.bottom() - finder, finder, finder), module, color);
    for (const QPoint& a : layout.alignments)
        sqrAlignment(p, QPointF(rect.left() + (a.x() + 0.5) * module, rect.top() + (a.y() + 0.5) * module), module, color);
    // The dot comes last so that it covers an alignment pattern in the middle, as at (22, 22) of
    // version 7's 45 modules. The round clip cuts off the white corners of its image; restore then
    // lifts the clip.
    QPainterPath clip;
    clip.addEllipse(hole);
    p.setClipPath(clip);
    p.drawImage(hole, centerDotImage());
    p.restore();
    return true;
}

QImage render(const QString& data, int side, double pixelRatio, const QColor& color) {
    // The size is in real pixels and the image gets no device pixel ratio, so a caller that shows
    // it at side points has to scale it.
    const int px = int(std::lround(side * pixelRatio));
    QImage image(px, px, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // A text that cannot be encoded leaves the image plain white, as the result of paint is not
    // passed on.
    paint(p, QRectF(0, 0, px, px), data, color);
    // The painter has to let go of the image before it is returned.
    p.end();
    return image;
}

}  // namespace StyledShopQrCode
