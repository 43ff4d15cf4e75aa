/*
 * Paints the leading tile of a product row with its picture when a thumbnail is cached, and
 * otherwise leaves the tile to CardDelegate. Painting never waits for a load: a missing thumbnail
 * is requested in the background, and its arrival repaints the view, which then finds it in the
 * cache.
 */
#include "social/ui/social_hub_product_delegate.h"

#include "catalogue/produit_image_loader.h"
#include "foundation/offline_safe.h"
#include "social/social_hub_product_list_model.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kHubPictureSide = 96;  // decoded at twice the square for sharp high-density screens
}

SocialHubProductDelegate::SocialHubProductDelegate(ProduitImageLoader& images, QAbstractItemView* view)
    : CardDelegate(view), images_(images), view_(view) {}

// Uses the same tests as paintLeading but never starts a load, so it can be asked without side
// effects.
bool SocialHubProductDelegate::showsPicture(const QModelIndex& index) const {
    const QString url = index.data(SocialHubProductListModel::ImageUrlRole).toString();
    if (!images_.isPictureAddress(url)) return false;
    const QImage* thumb = images_.cachedThumbnail(url, kHubPictureSide);
    return thumb && !thumb->isNull();
}

void SocialHubProductDelegate::request(const QString& url) const {
    if (asked_.contains(url)) return;
    // Recorded before the load starts, so repaints in the meantime do not request it again. The
    // address stays recorded even if no image comes.
    asked_.insert(url);
    QPointer<QAbstractItemView> view = view_;
    // Takes its values as parameters, not captures: parameters are copied into the coroutine's
    // frame, while captures would vanish with the lambda when request returns. The QPointer
    // becomes null if the view is deleted during the wait.
    auto fetch = [](ProduitImageLoader* images, QString address, QPointer<QAbstractItemView> v) -> QCoro::Task<void> {
        auto loading = images->thumbnail(address, kHubPictureSide);
        const std::optional<QImage> image = co_await loading;
        if (image && v) v->viewport()->update();
    };
    runInBackground(fetch(&images_, url, view));
}

void SocialHubProductDelegate::paintLeading(QPainter& p, const QRect& tile, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    const QString url = index.data(SocialHubProductListModel::ImageUrlRole).toString();
    if (images_.isPictureAddress(url)) {
        const QImage* thumb = images_.cachedThumbnail(url, kHubPictureSide);
        if (thumb && !thumb->isNull()) {
            // Cropped to fill the square.
            const QSize src = thumb->size();
            // The larger ratio fills the tile and the excess is cut evenly. A 96 x 64 thumbnail in
            // a 48 x 48 tile gives max(0.5, 0.75) = 0.75, so a 64 x 64 part starting at x = 16 is
            // drawn.
            const double scale = std::max(double(tile.width()) / src.width(), double(tile.height()) / src.height());
            const QSizeF shown(tile.width() / scale, tile.height() / scale);
            const QRectF from((src.width() - shown.width()) / 2, (src.height() - shown.height()) / 2, shown.width(), shown.height());
            QPainterPath clip;
            clip.addRoundedRect(QRectF(tile), 10, 10);
            p.setClipPath(clip);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(tile), *thumb, from);
            return;
        }
        request(url);
    }
    // Reached when the address is not a picture's or its thumbnail is not ready.
    CardDelegate::paintLeading(p, tile, option, index);
}
