#include "customers/ui/client_list_paint.h"

#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QFontMetrics>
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
    p.setFont(Theme::font(qRound(radius * 0.7), 700));
    p.setPen(color);
    p.drawText(circle, Qt::AlignCenter, PosTableUi::initialsFor(name));
    p.restore();
}

QSize pillSize(const QString& text) {
    const QFontMetrics fm(pillFont());
    return QSize(fm.horizontalAdvance(text) + 2 * kPad + 2, fm.height() + 6);
}

QRect pill(QPainter& p, const QRect& box, const QString& text, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(pillFont());
    const QFontMetrics fm(p.font());
    const QSize want = pillSize(text);
    const QRect r(box.left(), box.top(), qMin(box.width(), want.width()), want.height());
    p.setPen(QPen(Theme::alpha(color, 0.3), 1));
    p.setBrush(Theme::alpha(color, 0.12));
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2.0, r.height() / 2.0);
    p.setPen(color);
    p.drawText(r.adjusted(kPad, 0, -kPad, 0), Qt::AlignCenter, fm.elidedText(text, Qt::ElideRight, r.width() - 2 * kPad));
    p.restore();
    return r;
}

}  // namespace ClientListPaint
