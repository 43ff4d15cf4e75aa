/*
 * Shows a receipt's picture as a small rounded square that opens the full view when tapped.
 * Construction starts a background load, whose result sets the state that both painting and
 * tapping depend on. Until then only the pale background is drawn.
 */
#include "expenses/ui/receipt_thumb.h"

#include "catalogue/produit_image_loader.h"
#include "errors/what_of.h"
#include "expenses/expenses_log.h"
#include "expenses/ui/receipt_viewer.h"
#include "foundation/offline_safe.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ReceiptThumb::ReceiptThumb(QString url, ProduitImageLoader& loader, QWidget* parent)
    : QWidget(parent), url_(std::move(url)), loader_(loader) {
    setObjectName(QStringLiteral("receiptThumb"));
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    runInBackground(fetch(QPointer<ReceiptThumb>(this), &loader_, url_));
}

QCoro::Task<void> ReceiptThumb::fetch(QPointer<ReceiptThumb> self, ProduitImageLoader* loader, QString url) {
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await loader->load(url);
    } catch (...) {
        // Drawn as a broken picture.
        qCWarning(lcExpenses) << "the receipt's picture not loaded:" << url << dorvik::whatOf(std::current_exception());
    }
    // The thumb may have been destroyed during the load, so nothing of it is touched before this
    // check.
    if (!self) co_return;
    // A failed load, an empty result and bytes that are no readable image all end as a null image,
    // and so as the broken state.
    const QImage image = bytes ? QImage::fromData(*bytes) : QImage();
    self->state_ = image.isNull() ? State::broken : State::picture;
    self->picture_ = image;
    self->update();
}

void ReceiptThumb::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 10, 10);
    p.setClipPath(clip);
    p.fillRect(rect(), Theme::paleField);
    if (state_ == State::picture) {
        // Cropped to fill the square, its middle kept.
        const QSize scaled = picture_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        // A picture twice as wide as it is high is scaled to two sides wide and starts half a side
        // left of the square; the clip then hides a quarter of it at each end.
        const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
        p.drawImage(target, picture_);
        return;
    }
    if (state_ == State::broken) {
        QFont glyph(Theme::iconFamily());
        glyph.setPixelSize(32);
        p.setFont(glyph);
        p.setPen(Theme::slate);
        p.drawText(rect(), Qt::AlignCenter, Icons::glyph(QStringLiteral("broken_image")));
    }
}

// Taps while loading or on a broken picture do nothing. The viewer receives the image already
// decoded, so opening it needs no second load.
void ReceiptThumb::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && state_ == State::picture)
        (new ReceiptViewer(picture_, this))->open();
}
