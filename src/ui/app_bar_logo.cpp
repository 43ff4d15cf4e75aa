/*
 * Paints the brand mark and name from a single height, so the size hint and the painting must use
 * the same font and offsets.
 */
#include "ui/app_bar_logo.h"

#include "ui/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSvgRenderer>

AppBarLogo::AppBarLogo(int height, QMargins padding, QWidget* parent)
    : QWidget(parent), height_(height), padding_(padding) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AppBarLogo::sizeHint() const {
    // The width is the square mark, a gap of 8 and the measured name. At height 32 with the
    // default padding the hint is 48 high, and the font size is 19 (19.84 cut down).
    const int w = height_ + 8 + QFontMetrics(Theme::font(int(height_ * 0.62), 900)).horizontalAdvance(QStringLiteral("Dorvik"));
    return QSize(w + padding_.left() + padding_.right(), height_ + padding_.top() + padding_.bottom());
}

void AppBarLogo::paintEvent(QPaintEvent*) {
    // Drawn rather than loaded: the white logo needs no image file to stay sharp at any height.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = rect().marginsRemoved(padding_);
    QSvgRenderer mark(QStringLiteral(":/ui/assets/logo_mark.svg"));
    mark.render(&p, QRectF(r.left(), r.top(), height_, height_));
    p.setPen(Theme::onBrand);
    p.setFont(Theme::font(int(height_ * 0.62), 900));
    p.drawText(QRect(r.left() + height_ + 8, r.top(), r.width() - height_ - 8, height_), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Dorvik"));
}
