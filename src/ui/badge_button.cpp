/*
 * Draws a count or short text over a tool button's icon. Both setters end in text_, the state the
 * painting reads, and the badge goes on after the base class has drawn the button so that it stays
 * on top.
 */
#include "ui/badge_button.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QPainter>

BadgeButton::BadgeButton(const QString& icon, const QString& name, const QString& tooltip, QWidget* parent) : QToolButton(parent) {
    setObjectName(name);
    setAutoRaise(true);
    setIcon(Icons::icon(icon, Qt::white, 26));
    setIconSize(QSize(26, 26));
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(tooltip);
    Theme::setLook(this, "barIcon");
}

void BadgeButton::setCount(qint64 count) {
    if (count == count_) return;
    count_ = count;
    setBadgeText(count > 0 ? QString::number(count) : QString());
}

void BadgeButton::setBadgeText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

void BadgeButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    if (text_.isEmpty()) return;
    QPainter p(this);
    paintBadge(p, width(), text_);
}

void BadgeButton::paintBadge(QPainter& p, int width, const QString& text) {
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = Theme::font(10, 800);
    // At least as wide as its height of 18, so a short text gives a circle. A text 20 pixels wide
    // gives 28, which starts at x 14 in a 44-pixel button.
    const int w = std::max(18, QFontMetrics(f).horizontalAdvance(text) + 8);
    const QRectF r(width - w - 2, 3, w, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::errorRed);
    p.drawRoundedRect(r, 9, 9);
    p.setPen(Qt::white);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, text);
}
