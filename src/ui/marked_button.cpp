#include "ui/marked_button.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
int gap() { return Theme::tokens().spacing.xs; }
}  // namespace

MarkedButton::MarkedButton(const QIcon& icon, const QString& text, QWidget* parent) : QPushButton(icon, text, parent) {}

void MarkedButton::setMark(const QString& glyphName, const QColor& color, int size) {
    mark_ = Icons::icon(glyphName, color, size);
    markSize_ = size;
    updateGeometry();
    update();
}

int MarkedButton::extraWidth() const {
    const int lead = !icon().isNull() && !text().isEmpty() ? gap() : 0;
    return lead + (hasMark() ? gap() + markSize_ : 0);
}

QSize MarkedButton::sizeHint() const { return QPushButton::sizeHint() + QSize(extraWidth(), 0); }

QSize MarkedButton::minimumSizeHint() const { return QPushButton::minimumSizeHint() + QSize(extraWidth(), 0); }

void MarkedButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton o;
    initStyleOption(&o);
    p.drawControl(QStyle::CE_PushButtonBevel, o);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &o, this);
    QStyleOptionButton label = o;
    label.rect = contents.adjusted(0, 0, hasMark() ? -(gap() + markSize_) : 0, 0);
    if (!o.icon.isNull() && !o.text.isEmpty()) {
        // The icon with a blank band after it, so the style's gap grows by the theme's.
        const qreal dpr = devicePixelRatioF();
        QPixmap banded(int((o.iconSize.width() + gap()) * dpr), int(o.iconSize.height() * dpr));
        banded.setDevicePixelRatio(dpr);
        banded.fill(Qt::transparent);
        QPainter band(&banded);
        o.icon.paint(&band, QRect(QPoint(0, 0), o.iconSize));
        band.end();
        label.icon = QIcon(banded);
        label.iconSize = QSize(o.iconSize.width() + gap(), o.iconSize.height());
    }
    if (hasMark()) {
        // The icon, text and mark centred as one, the mark right after the text. The style
        // puts four pixels between icon and text; two more keep a text measured short whole.
        const int iconW = label.icon.isNull() ? 0 : label.iconSize.width() + 4;
        const int labelW = qMin(contents.width() - gap() - markSize_, iconW + fontMetrics().horizontalAdvance(o.text) + 2);
        const int start = contents.left() + (contents.width() - labelW - gap() - markSize_) / 2;
        label.rect = QRect(start, contents.top(), labelW, contents.height());
    }
    p.drawControl(QStyle::CE_PushButtonLabel, label);
    if (hasMark())
        mark_.paint(&p, QRect(label.rect.right() + 1 + gap(), contents.center().y() - markSize_ / 2 + 1, markSize_, markSize_));
}
