/*
 * Shows one product picture in a state chosen by how its load goes, not by the caller. The
 * constructor settles the sizes and, for an accepted address, starts fetch in the background;
 * fetch updates share_ while bytes arrive, then ends in showPicture or showPlaceholder, which set
 * state_ and ask for a repaint. paintEvent only reads these fields. The spinner child lives while
 * loading and is hidden once a share is known, because paintEvent then draws the ring itself.
 */
#include "catalogue/ui/produit_image_box.h"

#include "catalogue/produit_pictures.h"
#include "foundation/offline_safe.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kGrey100(0xF5, 0xF5, 0xF5);
const QColor kIconGrey(0x9E, 0x9E, 0x9E);
}  // namespace

ProduitImageBox::ProduitImageBox(ProduitImageLoader& loader, Qt::AspectRatioMode fit, std::optional<QString> url,
                                 std::optional<int> height, std::optional<int> width, QWidget* parent)
    : QWidget(parent), fit_(fit), height_(height), width_(width) {
    const auto h = height ? std::optional<double>(*height) : std::nullopt;
    const auto w = width ? std::optional<double>(*width) : std::nullopt;
    indicatorSize_ = ProduitPictures::loadingIndicatorSize(h, w);
    iconSize_ = ProduitPictures::placeholderIconSize(h, w);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(width ? QSizePolicy::Fixed : QSizePolicy::Expanding, height ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    if (width) setFixedWidth(*width);
    if (height) setFixedHeight(*height);
    // A refused address leaves state_ at its initial Placeholder, with no spinner and no request.
    // The address is dereferenced right after this, so the check must also refuse an absent one.
    if (!loader.isPictureAddress(url)) return;
    requested_ = url->trimmed();
    state_ = State::Loading;
    spinner_ = new Spinner(indicatorSize_, 2, Theme::brand, this);
    // The loader goes along as a plain pointer and must outlive the load; the box is watched
    // through a QPointer because it may be deleted first.
    runInBackground(fetch(QPointer<ProduitImageBox>(this), &loader, requested_));
}

QSize ProduitImageBox::sizeHint() const {
    // A missing side borrows the other, so a height of 80 alone gives 80 by 80; the default serves
    // only when both are missing.
    const int side = height_.value_or(width_.value_or(int(ProduitPictures::kDefaultReference)));
    return QSize(width_.value_or(side), height_.value_or(side));
}

QCoro::Task<void> ProduitImageBox::fetch(QPointer<ProduitImageBox> self, ProduitImageLoader* loader, QString url) {
    // Named, not a temporary inside the co_await: the compiler mishandles those.
    ProduitImageLoader::Progress progress = [self](qint64 received, qint64 total) {
        if (!self) return;
        self->share_ = ProduitPictures::loadedShare(received, total);
        if (self->spinner_) self->spinner_->setVisible(!self->share_);
        self->update();
    };
    const auto bytes = co_await loader->load(url, std::move(progress));
    // The box may have been destroyed during the wait, so none of its members may be touched
    // before this check.
    if (!self) co_return;
    if (bytes) self->showPicture(*bytes);
    else self->showPlaceholder();
}

void ProduitImageBox::showPicture(const QByteArray& bytes) {
    QImage image;
    if (!image.loadFromData(bytes)) {
        showPlaceholder();
        return;
    }
    picture_ = image;
    state_ = State::Picture;
    // Clearing the pointer matters as much as the deletion: the progress callback and resizeEvent
    // test it before use.
    delete spinner_;
    spinner_ = nullptr;
    update();
}

void ProduitImageBox::showPlaceholder() {
    state_ = State::Placeholder;
    delete spinner_;
    spinner_ = nullptr;
    update();
}

void ProduitImageBox::paintIcon(QPainter& p, const QRectF& box) const {
    const qreal s = iconSize_;
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    const QRectF frame = r.adjusted(s * 0.08, s * 0.16, -s * 0.08, -s * 0.16);
    p.setPen(QPen(kIconGrey, std::max(1.0, s * 0.08)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, s * 0.08, s * 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(kIconGrey);
    QPolygonF hills;
    hills << QPointF(frame.left() + s * 0.08, frame.bottom() - s * 0.08) << QPointF(frame.left() + s * 0.32, frame.top() + s * 0.3)
          << QPointF(frame.left() + s * 0.5, frame.bottom() - s * 0.24) << QPointF(frame.left() + s * 0.62, frame.top() + s * 0.4)
          << QPointF(frame.right() - s * 0.08, frame.bottom() - s * 0.08);
    p.drawPolygon(hills);
    p.drawEllipse(QPointF(frame.right() - s * 0.2, frame.top() + s * 0.18), s * 0.07, s * 0.07);
}

void ProduitImageBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath clip;
    clip.addRoundedRect(box, ProduitPictures::kCornerRadius, ProduitPictures::kCornerRadius);
    p.setClipPath(clip);
    if (state_ == State::Picture) {
        p.fillRect(box, Qt::white);
        // A 400 by 200 picture in a 100 by 100 box becomes 200 by 100 at x = -50 when expanding,
        // and the clip cuts its sides; shown whole it becomes 100 by 50 at y = 25.
        const QSize target = picture_.size().scaled(size(), fit_);
        const QRect at(QPoint((width() - target.width()) / 2, (height() - target.height()) / 2), target);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(at, picture_);
        return;
    }
    p.fillRect(box, kGrey100);
    if (state_ == State::Placeholder) {
        paintIcon(p, box);
        return;
    }
    const int s = indicatorSize_;
    if (share_) {
        // Inset by 1, half the pen's width of 2, so the stroke stays inside the indicator's
        // square.
        const QRectF ring(box.center().x() - s / 2.0 + 1, box.center().y() - s / 2.0 + 1, s - 2, s - 2);
        p.setPen(QPen(Theme::alpha(Theme::brand, 0.2), 2));
        p.drawEllipse(ring);
        p.setPen(QPen(Theme::brand, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: 90 * 16
        // starts at the top and the minus sign runs clockwise, so a share of 0.25 spans -1440, a
        // quarter turn.
        p.drawArc(ring, 90 * 16, -int(360 * 16 * *share_));
    }
}

void ProduitImageBox::resizeEvent(QResizeEvent*) {
    if (spinner_) spinner_->move((width() - indicatorSize_) / 2, (height() - indicatorSize_) / 2);
}

ProduitImageBox* createImageContainer(ProduitImageLoader& loader, Qt::AspectRatioMode fit, const std::optional<QString>& url,
                                      std::optional<int> height, std::optional<int> width, QWidget* parent) {
    return new ProduitImageBox(loader, fit, url, height, width, parent);
}
