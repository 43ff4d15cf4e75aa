/*
 * Paints a list row as a card by narrowing one rectangle. The leading tile takes its share from
 * the left, then the menu, the small icon and the value column take theirs from the right, and the
 * texts get what remains. Size and painting use the same font helpers and gaps, so a change to one
 * must keep rowHeight, sizeHint and paint in step. The public rectangles come from the same
 * content box as the drawing, which keeps taps and pictures aligned.
 */
#include "ui/card_delegate.h"

#include "foundation/query_list_model.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QPainter>

namespace {

constexpr int kPadding = 14;
constexpr int kLineGap = 3;
constexpr int kPillGap = 6;
constexpr int kRadius = 14;

QFont titleFont() { return HeadingKit::heading(15).font; }
QFont subtitleFont() { return Theme::font(13, 500); }
QFont pillFont() { return Theme::font(11, 700); }

int pillHeight() { return QFontMetrics(pillFont()).height() + 8; }

constexpr int kLeadingSide = 44;
constexpr int kMenuSide = 32;

void drawGlyph(QPainter& p, const QRect& r, const QString& name, const QColor& color, int size) {
    QFont f(Theme::iconFamily());
    f.setPixelSize(size);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, Icons::glyph(name));
}

// The inside of the card, without its shadow margins and padding.
QRect contentRect(const QRect& row) {
    return row.marginsRemoved(Card::shadowMargins()).adjusted(kPadding, kPadding, -kPadding, -kPadding);
}

void drawPill(QPainter& p, const QRect& bounds, const QString& text, const QColor& color) {
    const QFontMetrics fm(pillFont());
    // The bounds give the top right corner and the text gives the width, with 10 pixels on either
    // side. QRect::right() is the last pixel inside, hence the + 1: a right edge of 299 and a text
    // of 40 give a pill from 240 to 300.
    const QRectF r(bounds.right() - fm.horizontalAdvance(text) - 20 + 1, bounds.top(), fm.horizontalAdvance(text) + 20,
                   pillHeight());
    // Half a pixel inwards, a one-pixel pen covers whole pixels instead of smearing over two.
    const QRectF edge = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Theme::alpha(color, 0.25), 1));
    p.setBrush(Theme::alpha(color, 0.12));
    p.drawRoundedRect(edge, edge.height() / 2, edge.height() / 2);
    p.setPen(color);
    p.setFont(pillFont());
    p.drawText(r, Qt::AlignCenter, text);
}

}  // namespace

CardDelegate::CardDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Room is kept for the subtitle and the pill even in rows that lack them, which keeps row heights
// equal. With a title of 18, a subtitle of 16 and a pill of 21 the columns need 37 and 45, so the
// row is 45 + 28 plus the shadow margins.
int CardDelegate::rowHeight() {
    const int left = QFontMetrics(titleFont()).height() + kLineGap + QFontMetrics(subtitleFont()).height();
    const int right = QFontMetrics(titleFont()).height() + kPillGap + pillHeight();
    const QMargins sm = Card::shadowMargins();
    return sm.top() + sm.bottom() + 2 * kPadding + qMax(left, right);
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool detail = !index.data(QueryListModel::DetailRole).toString().isEmpty();
    // The row's width is the view's; a detail line adds its gap and one subtitle line.
    return QSize(option.rect.width(), rowHeight() + (detail ? kLineGap + QFontMetrics(subtitleFont()).height() : 0));
}

QRect CardDelegate::menuRect(const QRect& row) {
    const QRect content = contentRect(row);
    return QRect(content.right() - kMenuSide + 1, content.center().y() - kMenuSide / 2, kMenuSide, kMenuSide);
}

QRect CardDelegate::leadingRect(const QRect& row) {
    const QRect content = contentRect(row);
    return QRect(content.left(), content.center().y() - kLeadingSide / 2, kLeadingSide, kLeadingSide);
}

void CardDelegate::paintLeading(QPainter& p, const QRect& tile, const QStyleOptionViewItem&, const QModelIndex& index) const {
    // A missing role yields an invalid colour, which falls back to the brand colour.
    const QColor accent = index.data(QueryListModel::AccentColorRole).value<QColor>();
    const QColor tint = accent.isValid() ? accent : Theme::brand;
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(tint, 0.12));
    p.drawRoundedRect(tile, 10, 10);
    drawGlyph(p, tile, index.data(QueryListModel::LeadingIconRole).toString(), tint, 22);
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect.marginsRemoved(Card::shadowMargins())).adjusted(0.5, 0.5, -0.5, -0.5);
    Paint::shadow(p, card, kRadius, Theme::alpha(Theme::darkText, 0.04), 4, 16);
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QColor accent = index.data(QueryListModel::AccentColorRole).value<QColor>();
    // Selection wins over the accent, and the accent over the plain border.
    p.setPen(QPen(selected ? Theme::brand : accent.isValid() ? Theme::alpha(accent, 0.28) : Theme::alpha(Theme::border, 0.7), 1));
    p.setBrush(hovered ? Theme::surface.darker(102) : Theme::surface);
    p.drawRoundedRect(card, kRadius, kRadius);

    QRect content = contentRect(option.rect);
    const QString leading = index.data(QueryListModel::LeadingIconRole).toString();
    if (!leading.isEmpty()) {
        const QRect tile = leadingRect(option.rect);
        // paintLeading may be overridden, so its painter changes are undone before the texts are
        // drawn.
        p.save();
        paintLeading(p, tile, option, index);
        p.restore();
        // setLeft keeps the right edge and so shrinks the width. With content at 20 the tile
        // covers 20 to 63 and the texts begin at 75.
        content.setLeft(tile.right() + 12);
    }
    if (index.data(QueryListModel::MenuRole).toBool()) {
        // Measured from the whole row, not from the narrowed content, so it matches what the
        // list's owner computes for a tap.
        const QRect menu = menuRect(option.rect);
        drawGlyph(p, menu, QStringLiteral("more_vert"), Theme::slate, 22);
        content.setRight(menu.left() - 4);
    }
    const QString trailingIcon = index.data(QueryListModel::TrailingIconRole).toString();
    if (!trailingIcon.isEmpty()) {
        const QRect icon(content.right() - 20 + 1, content.center().y() - 10, 20, 20);
        drawGlyph(p, icon, trailingIcon, Theme::slate, 18);
        content.setRight(icon.left() - 8);
    }
    const QString trailing = index.data(QueryListModel::TrailingRole).toString();
    const QString badge = index.data(QueryListModel::BadgeRole).toString();
    const QFontMetrics tfm(titleFont());
    const QFontMetrics sfm(subtitleFont());
    int right = content.right();
    if (!trailing.isEmpty() || !badge.isEmpty()) {
        // A pixel of slack: a glyph from a fallback font (the minus sign U+2212) measures a
        // fraction wider in eliding than in advancing, which cut the amount short.
        const int trailingWidth = trailing.isEmpty() ? 0 : tfm.horizontalAdvance(trailing) + 2;
        const int badgeWidth = badge.isEmpty() ? 0 : QFontMetrics(pillFont()).horizontalAdvance(badge) + 20;
        // The column takes at most half of what is left, so a long value is elided before it
        // pushes out the title: 200 pixels left and a value of 130 give 100.
        const int column = qMin(qMax(trailingWidth, badgeWidth), content.width() / 2);
        const QRect col(content.right() - column + 1, content.top(), column, content.height());
        if (!trailing.isEmpty()) {
            p.setFont(titleFont());
            p.setPen(Theme::darkText);
            p.drawText(QRect(col.left(), col.top(), col.width(), tfm.height()), Qt::AlignRight | Qt::AlignVCenter,
                       tfm.elidedText(trailing, Qt::ElideRight, col.width()));
        }
        if (!badge.isEmpty()) {
            const QColor color = index.data(QueryListModel::BadgeColorRole).value<QColor>();
            // Without a value the pill moves up to the value's line.
            const int top = trailing.isEmpty() ? col.top() : col.top() + tfm.height() + kPillGap;
            drawPill(p, QRect(col.left(), top, col.width(), pillHeight()), badge, color.isValid() ? color : Theme::slate);
        }
        right = col.left() - 12;
    }
    // In a very narrow row the columns can use up everything; zero stops the text width from going
    // negative.
    const int width = qMax(0, right - content.left());
    const QString subtitle = index.data(QueryListModel::SubtitleRole).toString();
    const QString detail = index.data(QueryListModel::DetailRole).toString();
    // The left column is centred against the taller right one.
    const int leftHeight = tfm.height() + (subtitle.isEmpty() ? 0 : kLineGap + sfm.height()) +
                           (detail.isEmpty() ? 0 : kLineGap + sfm.height());
    // Content 45 high and texts 37 high start 4 pixels down; texts taller than the content start
    // at its top.
    const int top = content.top() + qMax(0, (content.height() - leftHeight) / 2);
    p.setFont(titleFont());
    p.setPen(accent.isValid() ? accent : Theme::darkText);
    p.drawText(QRect(content.left(), top, width, tfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tfm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
    if (!subtitle.isEmpty()) {
        p.setFont(subtitleFont());
        p.setPen(Theme::slate);
        p.drawText(QRect(content.left(), top + tfm.height() + kLineGap, width, sfm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, sfm.elidedText(subtitle, Qt::ElideRight, width));
    }
    if (!detail.isEmpty()) {
        // A detail without a subtitle takes the subtitle's place.
        const int y = top + tfm.height() + (subtitle.isEmpty() ? 0 : kLineGap + sfm.height()) + kLineGap;
        p.setFont(subtitleFont());
        const QColor detailColor = index.data(QueryListModel::DetailColorRole).value<QColor>();
        p.setPen(detailColor.isValid() ? detailColor : Theme::slate);
        p.drawText(QRect(content.left(), y, width, sfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sfm.elidedText(detail, Qt::ElideRight, width));
    }
    p.restore();
}
