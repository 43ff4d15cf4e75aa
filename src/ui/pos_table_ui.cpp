#include "ui/pos_table_ui.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QPainter>

namespace PosTableUi {

QColor editColor() { return Theme::brand; }
QColor deleteColor() { return Theme::errorRed; }

QString initials(const QString& name) {
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString out;
    for (const QString& w : words) {
        out += w.at(0).toUpper();
        if (out.size() == 2) break;
    }
    return out;
}

void paintNameWithAvatar(QPainter& p, const QRect& cell, const QString& name) {
    p.save();
    const QString shown = name.trimmed();
    if (shown.isEmpty()) {
        p.setFont(Theme::font(14, 600));
        p.setPen(Theme::grey);
        p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("—"));
        p.restore();
        return;
    }
    const QRect avatar(cell.left(), cell.center().y() - kAvatar / 2, kAvatar, kAvatar);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(Theme::brand, 0.12));
    p.drawEllipse(avatar);
    p.setFont(Theme::font(12, 800));
    p.setPen(Theme::brand);
    p.drawText(avatar, Qt::AlignCenter, initials(shown));
    const QRect text = cell.adjusted(kAvatar + 10, 0, 0, 0);
    p.setFont(Theme::font(14, 700));
    p.setPen(Theme::darkText);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(p.font()).elidedText(shown, Qt::ElideRight, text.width()));
    p.restore();
}

QList<QRect> actionRowRects(const QRect& cell, int count) {
    QList<QRect> out;
    if (count <= 0) return out;
    const int width = count * kButtonSide + (count - 1) * kButtonGap;
    int x = cell.center().x() - width / 2 + 1;
    const int y = cell.center().y() - kButtonSide / 2 + 1;
    for (int i = 0; i < count; ++i, x += kButtonSide + kButtonGap) out << QRect(x, y, kButtonSide, kButtonSide);
    return out;
}

void paintActionIconButton(QPainter& p, const QRect& square, const QColor& color, const QString& icon, bool hovered) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(square).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Theme::alpha(color, 0.35), 1));
    p.setBrush(hovered ? Theme::alpha(color, 0.12) : QColor(Qt::white));
    p.drawRoundedRect(r, 8, 8);
    QFont f(Theme::iconFamily());
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(color);
    p.drawText(square, Qt::AlignCenter, Icons::glyph(icon));
    p.restore();
}

void paintBadge(QPainter& p, const QRect& cell, const QString& text, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(Theme::font(12, 700));
    const QFontMetrics fm(p.font());
    const int w = qMin(cell.width(), fm.horizontalAdvance(text) + 20);
    const int h = fm.height() + 8;
    const QRectF r(cell.center().x() - w / 2.0, cell.center().y() - h / 2.0, w, h);
    p.setPen(QPen(Theme::alpha(color, 0.3), 1));
    p.setBrush(Theme::alpha(color, 0.12));
    p.drawRoundedRect(r, h / 2.0, h / 2.0);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
}

}  // namespace PosTableUi
