/*
 * Draws an employee's round picture from one of three sources, in order: the photo, the
 * placeholder glyph, the name's initial. The constructor starts a background load when it has both
 * an address and a loader; until a picture arrives, paintEvent falls through to the other two.
 * setPicture and setPlaceholderIcon only store their value and ask for a repaint. paintInitial is
 * static, so the list delegates can draw the same look without a widget.
 */
#include "hr/ui/employer_avatar.h"

#include "catalogue/produit_image_loader.h"
#include "foundation/offline_safe.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

EmployerAvatar::EmployerAvatar(const QString& name, const std::optional<QString>& photoUrl, int size, ProduitImageLoader* images,
                               QWidget* parent)
    : QWidget(parent), name_(name), size_(size), images_(images) {
    setObjectName(QStringLiteral("employerAvatar"));
    setFixedSize(size, size);
    setProperty("initial", initial());
    if (photoUrl && !photoUrl->isEmpty() && images_) load(*photoUrl);
}

QString EmployerAvatar::initialOf(const QString& name) {
    const QString t = name.trimmed();
    return t.isEmpty() ? QStringLiteral("?") : t.left(1).toUpper();
}

void EmployerAvatar::setPicture(const QImage& picture) {
    photo_ = picture;
    update();
}

void EmployerAvatar::setPlaceholderIcon(const QString& glyph) {
    placeholder_ = glyph;
    update();
}

void EmployerAvatar::load(QString url) {
    QPointer<EmployerAvatar> self(this);
    // Captures nothing, since the lambda object is gone when load returns while the coroutine may
    // still wait.
    auto run = [](QPointer<EmployerAvatar> self, ProduitImageLoader* images, QString url, int side) -> QCoro::Task<void> {
        // Asks for twice the side, 144 for a 72 px avatar, which leaves detail for dense screens
        // and for cropping.
        auto loading = images->thumbnail(url, side * 2);
        const std::optional<QImage> image = co_await loading;
        // The widget may have been destroyed during the wait. A missing or null image changes
        // nothing, so the initial stays.
        if (self && image && !image->isNull()) self->setPicture(*image);
    };
    runInBackground(run(self, images_, std::move(url), size_), logBackgroundFailure(QStringLiteral("employee photo")));
}

void EmployerAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, size_, size_);
    QPainterPath clip;
    clip.addEllipse(circle);
    if (!photo_.isNull()) {
        p.setClipPath(clip);
        // Scales until both sides cover the square, then centres the excess outside the clip: a
        // 400 x 200 photo at size 72 becomes 144 x 72, drawn from x = -36.
        const QSize covered = photo_.size().scaled(size_, size_, Qt::KeepAspectRatioByExpanding);
        const QRect target((size_ - covered.width()) / 2, (size_ - covered.height()) / 2, covered.width(), covered.height());
        p.drawImage(target, photo_);
        return;
    }
    p.setPen(Qt::NoPen);
    if (!placeholder_.isEmpty()) {
        p.setBrush(Theme::paleField);
        p.drawEllipse(circle);
        const int side = int(size_ * 0.55);
        p.drawPixmap((size_ - side) / 2, (size_ - side) / 2, Icons::icon(placeholder_, Theme::grey, side).pixmap(side, side));
        return;
    }
    paintInitial(p, circle, name_, font());
}

void EmployerAvatar::paintInitial(QPainter& p, const QRectF& circle, const QString& name, const QFont& base) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(Theme::brand, 0.12));
    p.drawEllipse(circle);
    p.setPen(Theme::brand);
    QFont f = base;
    // The letter is 42% of the circle's height, so 17 px in a 42 px circle, and never under 8 px.
    f.setPixelSize(qMax(8, int(circle.height() * 0.42)));
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.drawText(circle, Qt::AlignCenter, initialOf(name));
    p.restore();
}
