/*
 * Measures and paints one notification row from the model's title, body, date and unread roles.
 * sizeHint() and paint() go down the card with the same fonts, paddings and gaps, so a change to
 * the vertical layout of one must be made in the other too, or text overruns its card or leaves a
 * hole in it.
 */
#include "notifications/ui/notification_tile_delegate.h"

#include "notifications/notifications_page_state.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPadding = 14;
constexpr int kIcon = 40;
constexpr int kRadius = 14;

QFont titleFont(bool unread) { return Theme::font(15, unread ? 800 : 600); }
QFont bodyFont() { return Theme::font(13, 500); }
QFont dateFont() { return Theme::font(12, 500); }

// Rows are as wide as the view; sizeHint's option does not always say so.
int rowWidth(const QStyleOptionViewItem& option) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) return view->viewport()->width() - 2;
    return option.rect.width();
}

// What the paddings, the icon square and the gap after it leave for text: a row 400 wide gives 400
// - 28 - 40 - 12 = 320. The floor of 80 keeps a very narrow view from wrapping at a zero or
// negative width.
int textWidth(const QStyleOptionViewItem& option) { return std::max(80, rowWidth(option) - 2 * kPadding - kIcon - 12); }

// Wraps with the same font and flag as the painted body, so both break lines alike at equal
// widths.
int bodyHeight(const QString& body, int width) {
    return QFontMetrics(bodyFont()).boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, body).height();
}
}  // namespace

QSize NotificationTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool unread = index.data(NotificationListModel::UnreadRole).toBool();
    const int w = textWidth(option);
    int h = kPadding + QFontMetrics(titleFont(unread)).height() + 4 +
            bodyHeight(index.data(NotificationListModel::BodyRole).toString(), w);
    if (!index.data(NotificationListModel::DateRole).toString().isEmpty()) h += 4 + QFontMetrics(dateFont()).height();
    h += kPadding;
    // A short text still leaves room for the icon square, 40 + 2 * 14 = 68; the gap below the card
    // is added after that, so the lowest row is 78 high.
    return QSize(rowWidth(option), std::max(h, kIcon + 2 * kPadding) + kGap);
}

void NotificationTileDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool unread = index.data(NotificationListModel::UnreadRole).toBool();
    const QString title = index.data(NotificationListModel::TitleRole).toString();
    const QString body = index.data(NotificationListModel::BodyRole).toString();
    const QString date = index.data(NotificationListModel::DateRole).toString();

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The half pixels put the one-pixel border on pixel centres, where antialiasing does not blur
    // it; the bottom edge also leaves out the gap counted in sizeHint().
    QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -kGap - 0.5);
    card.setWidth(std::min(card.width(), qreal(rowWidth(option)) - 1.0));
    p->setPen(QPen(unread ? Theme::alpha(Theme::brand, 0.35) : Theme::border, 1));
    p->setBrush(unread ? QColor(Qt::white) : Theme::alpha(Qt::white, 0.7));
    p->drawRoundedRect(card, kRadius, kRadius);

    const QRectF square(card.left() + kPadding, card.top() + kPadding, kIcon, kIcon);
    p->setPen(Qt::NoPen);
    p->setBrush(Theme::alpha(Theme::brand, 0.12));
    p->drawRoundedRect(square, 10, 10);
    p->drawPixmap(square.adjusted(8, 8, -8, -8).toRect(),
                  Icons::icon(QStringLiteral("receipt_long"), Theme::brand, 24).pixmap(24, 24));

    const int left = int(square.right()) + 12;
    const int width = int(card.right()) - kPadding - left;
    int y = int(card.top()) + kPadding;
    const QFontMetrics tm(titleFont(unread));
    // The 16 kept free while unread hold the dot: its centre is 8 past the title and its radius 4,
    // so it ends 12 past it, even after an elided title.
    const QString shownTitle = tm.elidedText(title, Qt::ElideRight, width - (unread ? 16 : 0));
    p->setFont(titleFont(unread));
    p->setPen(Theme::darkText);
    p->drawText(QRect(left, y, width, tm.height()), Qt::AlignLeft | Qt::AlignVCenter, shownTitle);
    if (unread) {
        const int dotX = left + tm.horizontalAdvance(shownTitle) + 8;
        p->setPen(Qt::NoPen);
        p->setBrush(Theme::orange);
        p->drawEllipse(QPointF(dotX, y + tm.height() / 2.0), 4, 4);
    }
    y += tm.height() + 4;
    // Measured again at the card's own width, so the date line starts right below the last painted
    // line of the body.
    const int bh = bodyHeight(body, width);
    p->setFont(bodyFont());
    p->setPen(Theme::slateDark);
    p->drawText(QRect(left, y, width, bh), Qt::TextWordWrap, body);
    y += bh;
    if (!date.isEmpty()) {
        y += 4;
        p->setFont(dateFont());
        p->setPen(Theme::mutedText);
        p->drawText(QRect(left, y, width, QFontMetrics(dateFont()).height()), Qt::AlignLeft, date);
    }
    p->restore();
}
