/*
 * Draws a pill-shaped choice whose look depends on whether it is chosen. The chosen state adds a
 * check mark and a heavier label, so sizeHint() and paintEvent() must use the same paddings and
 * check width.
 */
#include "trucks/ui/camion_choice_chip.h"

#include "ui/theme.h"

#include <QPainter>

namespace {
constexpr int kCccPadX = 14;
constexpr int kCccHeight = 34;
constexpr int kCccCheck = 16;
}  // namespace

CamionChoiceChip::CamionChoiceChip(const QString& text, const QColor& accent, double tint, bool selected, QWidget* parent)
    : QAbstractButton(parent), accent_(accent), tint_(tint), selected_(selected) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFont(Theme::font(Theme::tokens().type.body, 500));
    setAccessibleName(text);
}

void CamionChoiceChip::setSelected(bool on) {
    if (selected_ == on) return;
    selected_ = on;
    // The check mark changes the width, so the layout must ask sizeHint() again; update() alone
    // would only repaint.
    updateGeometry();
    update();
}

QSize CamionChoiceChip::sizeHint() const {
    QFont f = font();
    // Measured in the heavier weight in both states. A 50-pixel text asks 50 + 28 + 2 = 80 pixels,
    // and 102 once the check's 16 + 6 are added.
    f.setWeight(QFont::DemiBold);
    const int check = selected_ ? kCccCheck + 6 : 0;
    return QSize(QFontMetrics(f).horizontalAdvance(text()) + 2 * kCccPadX + check + 2, kCccHeight);
}

void CamionChoiceChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the one-pixel border falls on whole pixels and is not cut at
    // the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(selected_ ? accent_ : Theme::border, 1));
    p.setBrush(selected_ ? Theme::alpha(accent_, tint_) : Theme::surface);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    int x = kCccPadX;
    if (selected_) {
        // The check mark in the chip's colour.
        QPen pen(accent_, 2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        const qreal cy = height() / 2.0;
        p.drawPolyline(QPolygonF{QPointF(x + 2, cy), QPointF(x + 6, cy + 4), QPointF(x + 14, cy - 5)});
        x += kCccCheck + 6;
    }
    QFont f = font();
    if (selected_) f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(selected_ ? accent_ : Theme::slate);
    // At the width sizeHint() asks, the text gets 4 pixels more than it measured: 80 - 14 - 14 + 2
    // = 54 for a 50-pixel text.
    p.drawText(QRect(x, 0, width() - x - kCccPadX + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
