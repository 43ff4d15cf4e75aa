/*
 * Sizes and paints the pill from its text and selected state. Selection changes the width as well
 * as the colours, so setSelected asks for a new layout and a repaint, and sizeHint and paintEvent
 * have to agree on font weight and margins.
 */
#include "ui/chip.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QPainter>

Chip::Chip(const QString& text, bool selected, QWidget* parent) : QAbstractButton(parent), selected_(selected) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Chip::setSelected(bool on) {
    selected_ = on;
    updateGeometry();
    update();
}

QSize Chip::sizeHint() const {
    const QFontMetrics fm(Theme::font(13, selected_ ? 700 : 500));
    // Covers what paintEvent takes: plain text loses 16 + 14 of the 32, leaving 2 px spare;
    // selected text loses 34 + 14 of 54, leaving 6.
    return QSize(fm.horizontalAdvance(text()) + 32 + (selected_ ? 22 : 0), 40);
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 px border whole inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = selected_ ? Theme::alpha(Theme::brand, 0.15) : Theme::paleField;
    p.setPen(QPen(selected_ ? Theme::brand : Theme::border, 1));
    p.setBrush(isDown() ? fill.darker(106) : fill);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    int x = 16;
    if (selected_) {
        QFont f(Theme::iconFamily());
        f.setPixelSize(18);
        p.setFont(f);
        p.setPen(Theme::brand);
        p.drawText(QRect(12, 0, 18, height()), Qt::AlignCenter, Icons::glyph(QStringLiteral("check")));
        x = 34;
    }
    p.setFont(Theme::font(13, selected_ ? 700 : 500));
    p.setPen(selected_ ? Theme::brand : Theme::slate);
    p.drawText(QRect(x, 0, width() - x - 14, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
