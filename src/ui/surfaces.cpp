/*
 * Paints shadows, gradients, cards, spinners and tinted labels. Card keeps its colours, radius and
 * shadow as fields that paintEvent() reads, so their setters ask for a repaint; a left press and
 * its release become tapped. Spinner turns an endless animation into an arc's angle, and TintLabel
 * fills a rounded shape before QLabel draws its content.
 */
#include "ui/surfaces.h"

#include "ui/card_frame.h"
#include "ui/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace Paint {

void shadow(QPainter& p, const QRectF& rect, qreal radius, const QColor& color, qreal offsetY, qreal blur) {
    if (color.alpha() == 0 || blur <= 0) return;
    p.save();
    p.setPen(Qt::NoPen);
    const int steps = 8;
    const QRectF base = rect.translated(0, offsetY);
    // Goes from the widest ring to the narrowest, each more opaque, so the overlaps build up
    // towards the middle. A blur of 16 grows the first rectangle by 8 px at about 0.03 of the
    // colour's alpha and the last by 1 px at 0.275.
    for (int i = steps; i >= 1; --i) {
        const qreal grow = blur * 0.5 * i / steps;
        QColor c = color;
        c.setAlphaF(float(color.alphaF() * 2.2 / steps * (1.0 - qreal(i - 1) / steps)));
        p.setBrush(c);
        p.drawRoundedRect(base.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
    p.restore();
}

void brandGradient(QPainter& p, const QRectF& rect, qreal radius, const QColor& from, const QColor& to) {
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(rect, radius, radius);
    p.restore();
}

}  // namespace Paint

Card::Card(QWidget* parent) : QFrame(parent) {
    fill_ = Theme::surface;
    border_ = Theme::alpha(Theme::border, 0.7);
    shadowColor_ = Theme::alpha(Theme::darkText, 0.04);
    // Keeps the card's layout clear of the band where the shadow is painted.
    setContentsMargins(shadowMargins());
    setAttribute(Qt::WA_StyledBackground, false);
}

void Card::setBorderColor(const QColor& c) { border_ = c; update(); }
void Card::setShadow(const QColor& color, qreal offsetY, qreal blur) {
    shadowColor_ = color;
    shadowY_ = offsetY;
    shadowBlur_ = blur;
    update();
}
void Card::setRadius(qreal r) { radius_ = r; update(); }
void Card::setFill(const QColor& c) { fill_ = c; update(); }
void Card::setTappable(bool on) {
    tappable_ = on;
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    CardFrame::paint(p, size(), shadowMargins(),
                     {pressed_ ? fill_.darker(104) : fill_, border_, shadowColor_, radius_, shadowY_, shadowBlur_});
}

void Card::mousePressEvent(QMouseEvent* e) {
    if (tappable_ && e->button() == Qt::LeftButton) {
        pressed_ = true;
        update();
    }
    QFrame::mousePressEvent(e);
}

void Card::mouseReleaseEvent(QMouseEvent* e) {
    if (pressed_) {
        pressed_ = false;
        update();
        // Letting go outside the card cancels the tap. The base handler still runs on this card
        // after tapped, so a slot that removes the card must use deleteLater().
        if (rect().contains(e->position().toPoint())) emit tapped();
    }
    QFrame::mouseReleaseEvent(e);
}

Spinner::Spinner(int size, qreal stroke, const QColor& color, QWidget* parent)
    : QWidget(parent), size_(size), stroke_(stroke), color_(color), anim_(new QVariantAnimation(this)) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    anim_->setStartValue(0.0);
    anim_->setEndValue(360.0);
    anim_->setDuration(900);
    anim_->setLoopCount(-1);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        angle_ = v.toDouble();
        update();
    });
}

void Spinner::setColor(const QColor& c) { color_ = c; update(); }

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(stroke_, stroke_, -stroke_, -stroke_);
    p.setPen(QPen(Theme::alpha(color_, 0.2), stroke_));
    p.drawEllipse(r);
    p.setPen(QPen(color_, stroke_, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. angle_ 0 starts
    // the 100-degree arc at the top and angle_ 90 at the right, so it turns clockwise.
    p.drawArc(r, int((90 - angle_) * 16), -100 * 16);
}

// Runs from show to hide, so a hidden spinner asks for no repaints.
void Spinner::showEvent(QShowEvent*) { anim_->start(); }
void Spinner::hideEvent(QHideEvent*) { anim_->stop(); }

TintLabel::TintLabel(const QColor& fill, qreal radius, QWidget* parent) : QLabel(parent), fill_(fill), radius_(radius) {}

void TintLabel::setFill(const QColor& c) {
    fill_ = c;
    update();
}

void TintLabel::paintEvent(QPaintEvent* event) {
    if (fill_.alpha() > 0) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill_);
        // Half the shorter side is the limit: a radius of 14 on a label 60 by 20 px becomes 10, a
        // full pill.
        const qreal r = std::min(radius_, std::min(width(), height()) / 2.0);
        p.drawRoundedRect(QRectF(rect()), r, r);
    }
    QLabel::paintEvent(event);
}
