/*
 * Draws a card frame by copying parts of a small cached picture instead of stroking it anew. paint
 * looks up or builds the slices for a look, margins and scale, then puts down four corners, four
 * stretched edges and a plain face. slicesFor fills the cache through paintDirect, which is also
 * the fallback when copying would not be exact or the widget is too small, so both ways draw the
 * same frame.
 */
#include "ui/card_frame.h"

#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>

namespace CardFrame {

namespace {

// A value that changes the picture must be in here and in the comparison, or a cached frame of
// another look would be returned.
struct Key {
    QRgb fill, border, shadow;
    qreal radius, shadowY, shadowBlur;
    QMargins margins;
    int scale;
    bool operator==(const Key& o) const {
        return fill == o.fill && border == o.border && shadow == o.shadow && radius == o.radius && shadowY == o.shadowY &&
               shadowBlur == o.shadowBlur && margins == o.margins && scale == o.scale;
    }
};

size_t qHash(const Key& k, size_t seed = 0) {
    return qHashMulti(seed, k.fill, k.border, k.shadow, k.radius, k.shadowY, k.shadowBlur, k.margins.left(), k.margins.top(),
                      k.margins.right(), k.margins.bottom(), k.scale);
}

// A frame small enough to hold the four corners and one pixel between them each way: that
// row and column are what the straight edges repeat, the pixel where they cross the flat face.
struct Slices {
    QImage image;  // not a pixmap: the cache outlives the application object
    int left = 0, top = 0, right = 0, bottom = 0;
    QColor face;
};

Slices slicesFor(const Look& look, const QMargins& margins, int scale) {
    // Shared by all callers and held without a lock, so painting belongs on one thread. Slices are
    // returned by value, since clearing the cache would leave references dangling.
    static QHash<Key, Slices> cache;
    const Key key{look.fill.rgba(), look.border.rgba(), look.shadow.rgba(), look.radius, look.shadowY, look.shadowBlur, margins, scale};
    if (const auto at = cache.constFind(key); at != cache.constEnd()) return *at;
    Slices s;
    // Past the corners' curves, shadow rings included, every row and column of an edge is alike.
    const int radius = int(std::ceil(look.radius));
    const int shift = int(std::ceil(std::abs(look.shadowY)));
    // With margins of 16, radius 14 and a shadow shift of 4, the sides are 32 and the top and
    // bottom 36, so the frame is 65 by 73 logical pixels.
    s.left = margins.left() + radius + 2;
    s.right = margins.right() + radius + 2;
    s.top = margins.top() + radius + shift + 2;
    s.bottom = margins.bottom() + radius + shift + 2;
    const QSize size(s.left + 1 + s.right, s.top + 1 + s.bottom);
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        // The enclosing block ends the painter before the image is read and moved.
        QPainter p(&image);
        paintDirect(p, size, margins, look);
    }
    // pixelColor counts device pixels, so the logical position is scaled.
    s.face = image.pixelColor(s.left * scale, s.top * scale);
    s.image = std::move(image);
    // Emptying it all at 64 entries bounds the memory; later calls rebuild what they need.
    if (cache.size() >= 64) cache.clear();
    cache.insert(key, s);
    return s;
}

}  // namespace

void paintDirect(QPainter& p, const QSize& widget, const QMargins& margins, const Look& look) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(QRect(QPoint(0, 0), widget)).marginsRemoved(QMarginsF(margins)).adjusted(0.5, 0.5, -0.5, -0.5);
    Paint::shadow(p, r, look.radius, look.shadow, look.shadowY, look.shadowBlur);
    p.setPen(QPen(look.border, 1));
    p.setBrush(look.fill);
    p.drawRoundedRect(r, look.radius, look.radius);
    p.restore();
}

void paint(QPainter& p, const QSize& widget, const QMargins& margins, const Look& look) {
    const qreal dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
    // Copies are pixel-exact only on a raster device at a whole scale without a transform.
    const bool copies = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster && dpr == std::floor(dpr) &&
                        p.transform().type() <= QTransform::TxTranslate && p.transform().dx() == std::floor(p.transform().dx()) &&
                        p.transform().dy() == std::floor(p.transform().dy());
    if (!copies) return paintDirect(p, widget, margins, look);
    const int scale = qMax(1, int(dpr));
    const Slices s = slicesFor(look, margins, scale);
    const int w = widget.width(), h = widget.height();
    const int midW = w - s.left - s.right, midH = h - s.top - s.bottom;
    // No room for a middle: with sides of 32, a widget 64 wide is drawn directly.
    if (midW <= 0 || midH <= 0) return paintDirect(p, widget, margins, look);
    // Source rectangles are in the image's own pixels, destinations in logical ones.
    auto from = [scale](int x, int y, int width, int height) {
        return QRectF(x * scale, y * scale, width * scale, height * scale);
    };
    const int right = s.left + 1, bottom = s.top + 1;  // where the right and bottom slices start
    p.save();
    // Smoothing would blend the one-pixel strips with their neighbours when they are stretched.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRectF(0, 0, s.left, s.top), s.image, from(0, 0, s.left, s.top));
    p.drawImage(QRectF(w - s.right, 0, s.right, s.top), s.image, from(right, 0, s.right, s.top));
    p.drawImage(QRectF(0, h - s.bottom, s.left, s.bottom), s.image, from(0, bottom, s.left, s.bottom));
    p.drawImage(QRectF(w - s.right, h - s.bottom, s.right, s.bottom), s.image, from(right, bottom, s.right, s.bottom));
    // The single column between the corners is stretched over the whole middle width.
    p.drawImage(QRectF(s.left, 0, midW, s.top), s.image, from(s.left, 0, 1, s.top));
    p.drawImage(QRectF(s.left, h - s.bottom, midW, s.bottom), s.image, from(s.left, bottom, 1, s.bottom));
    p.drawImage(QRectF(0, s.top, s.left, midH), s.image, from(0, s.top, s.left, 1));
    p.drawImage(QRectF(w - s.right, s.top, s.right, midH), s.image, from(right, s.top, s.right, 1));
    p.fillRect(QRect(s.left, s.top, midW, midH), s.face);
    p.restore();
}

void paintFlat(QPainter& p, const QRect& card, const QColor& border) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(Theme::surface);
    p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void paintFlat(QPainter& p, const QRect& card) { paintFlat(p, card, Theme::border); }

}  // namespace CardFrame
