/*
 * Paints product thumbnails out of the loader's memory cache and fetches the ones that are not
 * there. A paint call draws the picture, or a placeholder for a blank or failed address, or else a
 * loading box while it queues its onReady under the address. The first call to queue also starts
 * the coroutine that loads the thumbnail and then runs the queued callbacks. The request tables
 * are one function static keyed by loader and hold no lock, so painting and the resumed fetch must
 * share a thread.
 */
#include "catalogue/ui/pos_produit_image.h"

#include "foundation/offline_safe.h"
#include "ui/icons.h"
#include "ui/low_memory_config.h"
#include "ui/theme.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <cmath>
#include <vector>

namespace PosProduitImage {
namespace {

constexpr int kSide = LowMemoryConfig::productThumbnailMemCache;

// The fetches under way and the addresses that could not be had, per loader: each address is
// asked once, and every painter waiting for it hears when it comes.
struct Requests {
    QHash<QString, std::vector<std::function<void()>>> waiting;
    QHash<QString, bool> failed;
};
QHash<ProduitImageLoader*, Requests>& requests() {
    static QHash<ProduitImageLoader*, Requests> r;
    return r;
}

// The address comes by value because the coroutine outlives the paint call that started it. The
// table entry is looked up after the wait, not before, since an insertion for another loader
// meanwhile could move the entries of the outer hash.
QCoro::Task<void> fetch(ProduitImageLoader* loader, QString url) {
    auto thumb = loader->thumbnail(url, kSide);
    const std::optional<QImage> image = co_await thumb;
    Requests& r = requests()[loader];
    if (!image) r.failed.insert(url, true);
    // The list is taken out before the callbacks run, and a failure is already recorded by then. A
    // callback may therefore paint at once and queue again without changing the list being walked
    // here.
    const auto callbacks = r.waiting.take(url);
    for (const auto& done : callbacks)
        if (done) done();
}

void fillBox(QPainter& p, const QRectF& box, const std::optional<double>& radius) {
    p.setPen(Qt::NoPen);
    p.setBrush(placeholderFill);
    if (radius) p.drawRoundedRect(box, *radius, *radius);
    else p.drawRect(box);
}

void placeholder(QPainter& p, const QRectF& box, const Spec& spec, bool clipped) {
    if (spec.fallback) return spec.fallback(p, box);
    fillBox(p, box, clipped ? spec.radius : std::nullopt);
    p.setFont(QFont(Theme::iconFamily(), int(spec.placeholderIcon)));
    QFont f = p.font();
    f.setPixelSize(qMax(8, int(spec.placeholderIcon)));
    p.setFont(f);
    p.setPen(placeholderIconColor);
    p.drawText(box, Qt::AlignCenter, Icons::glyph(QStringLiteral("image")));
}

void loadingRing(QPainter& p, const QRectF& box, const Spec& spec) {
    if (spec.fallback) return spec.fallback(p, box);
    fillBox(p, box, spec.radius);
    const double d = spec.placeholderIcon > 36 ? 22 : 18;
    const QRectF ring(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
    p.setPen(QPen(Theme::brand, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, and a negative span runs clockwise: this one goes
    // from twelve o'clock round to nine, leaving the upper left quarter open. The inset of 1 keeps
    // the 2 pixel pen inside the ring's box.
    p.drawArc(ring.adjusted(1, 1, -1, -1), 90 * 16, -270 * 16);
}

}  // namespace

Shown paint(QPainter& p, const QRectF& box, const Spec& spec, const std::function<void()>& onReady,
            ProduitImageLoader& loader) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QString url = spec.url.trimmed();
    Shown shown = Shown::Placeholder;
    if (url.isEmpty()) {
        placeholder(p, box, spec, false);
    } else if (const QImage* image = loader.cachedThumbnail(url, kSide)) {
        if (spec.radius) {
            QPainterPath clip;
            clip.addRoundedRect(box, *spec.radius, *spec.radius);
            p.setClipPath(clip, Qt::IntersectClip);
        }
        const QSizeF scaled = QSizeF(image->size()).scaled(box.size(), spec.fit);
        const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        // Scaled once per size: a grid repaints the same pictures at the same size.
        const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        // A 400x200 thumbnail contained in a 100x100 box scales to 100x50; on a screen of ratio 2
        // the pixmap is made 200x100, and that size is part of the cache key.
        const QSize px = (scaled * dpr).toSize();
        const QString key = QStringLiteral("thumb:%1:%2x%3").arg(url).arg(px.width()).arg(px.height());
        QPixmap pm;
        if (!QPixmapCache::find(key, &pm)) {
            pm = QPixmap::fromImage(image->scaled(px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            pm.setDevicePixelRatio(dpr);
            QPixmapCache::insert(key, pm);
        }
        // Whole pixels: the pixmap is already its size, so it is copied rather than filtered.
        // Without a scale or a fractional shift the filter changes nothing but keeps the
        // painter off its plain copy.
        const QTransform& device = p.deviceTransform();
        if (device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx()) &&
            device.dy() == std::floor(device.dy()))
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawPixmap(target.topLeft().toPoint(), pm);
        shown = Shown::Picture;
    } else {
        Requests& r = requests()[&loader];
        if (r.failed.contains(url)) {
            placeholder(p, box, spec, true);
        } else {
            loadingRing(p, box, spec);
            shown = Shown::Loading;
            // Read before the next line, whose operator[] creates the entry. Each paint during the
            // wait adds its callback, so onReady must bear being called several times.
            const bool first = !r.waiting.contains(url);
            r.waiting[url].push_back(onReady);
            if (first) runInBackground(fetch(&loader, url), logBackgroundFailure(QStringLiteral("catalogue.thumbnail")));
        }
    }
    p.restore();
    return shown;
}

}  // namespace PosProduitImage
