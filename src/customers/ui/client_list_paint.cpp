/*
 * Painting helpers for customer rows: the round avatar, the tinted pill and a test for a left
 * click. Pill size and pill drawing share one font and padding, so a layout measured beforehand
 * matches what is painted.
 */
#include "customers/ui/client_list_paint.h"

#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace ClientListPaint {

namespace {
QFont pillFont() { return Theme::font(12, 600); }
constexpr int kPad = 8;
}  // namespace

void avatar(QPainter& p, const QPoint& centre, int radius, const QString& name) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = PosTableUi::avatarColorFor(name);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(color, 0.15));
    const QRect circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    p.drawEllipse(circle);
    // The letters scale with the circle: a radius of 20 gives a 40 pixel circle and a font size of
    // 14.
    p.setFont(Theme::font(qRound(radius * 0.7), 700));
    p.setPen(color);
    p.drawText(circle, Qt::AlignCenter, PosTableUi::initialsFor(name));
    p.restore();
}

QSize pillSize(const QString& text, int maxWidth) {
    const QFontMetrics fm(pillFont());
    // Padding and border add 18 pixels, so a 60 pixel text needs 78. Given only 70, it wraps
    // within 54 and the pill grows taller.
    const int one = fm.horizontalAdvance(text) + 2 * kPad + 2;
    if (one <= maxWidth) return QSize(one, fm.height() + 6);
    const QRect wrapped = fm.boundingRect(QRect(0, 0, maxWidth - 2 * kPad, 10000), Qt::TextWordWrap, text);
    return QSize(maxWidth, wrapped.height() + 6);
}

QRect pill(QPainter& p, const QRect& box, const QString& text, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(pillFont());
    const QRect r(box.topLeft(), pillSize(text, box.width()));
    const qreal radius = qMin(r.height() / 2.0, 11.0);
    p.setPen(QPen(Theme::alpha(color, 0.3), 1));
    p.setBrush(Theme::alpha(color, 0.12));
    // The half-pixel inset centres the one-pixel border on the pixel grid and keeps it inside the
    // box.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setPen(color);
    p.drawText(r.adjusted(kPad, 0, -kPad, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
    p.restore();
    return r;
}

std::optional<QPoint> leftRelease(const QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) return std::nullopt;
    const auto* me = static_cast<const QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return std::nullopt;
    return me->position().toPoint();
}

}  // namespace ClientListPaint
