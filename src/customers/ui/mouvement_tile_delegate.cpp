/*
 * Paints one account movement as a card directly from the model's roles, without a widget per row.
 * The right column is measured first, and the left column gets the width that remains. The height
 * comes from the number of middle lines, which the size hint and the painting take from the same
 * helper. The steps down the left column repeat the terms of the height formula, so a change to a
 * font, gap or line must be made in both.
 */
#include "customers/ui/mouvement_tile_delegate.h"

#include "customers/mouvement_filter_proxy.h"
#include "foundation/app_translations.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QPainter>

namespace {

constexpr int kPadding = 14;
constexpr int kLineGap = 3;
constexpr int kRadius = 14;
constexpr int kIcon = 20;

QFont titleFont() { return HeadingKit::heading(15).font; }
QFont lineFont() { return Theme::font(13, 500); }
QFont hintFont() { return Theme::font(12, 500); }

// Gives one to three lines: the subtitle is kept even when empty, while an empty note or user adds
// no line and so makes the tile shorter.
QStringList middleLines(const QModelIndex& index) {
    QStringList lines{index.data(QueryListModel::SubtitleRole).toString()};
    if (const QString note = index.data(MouvementRows::NoteRole).toString(); !note.isEmpty()) lines << note;
    if (const QString user = index.data(MouvementRows::UserRole).toString(); !user.isEmpty()) lines << user;
    return lines;
}

}  // namespace

MouvementTileDelegate::MouvementTileDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Adds up the left column, the padding and the shadow margins. With font heights of 20, 17 and 16
// and two lines, the text takes 20 + 2 * (3 + 17) + 3 + 16 = 79; the padding brings it to 107, and
// the shadow margins come on top.
int MouvementTileDelegate::heightFor(int lines) {
    const QMargins sm = Card::shadowMargins();
    const int left = QFontMetrics(titleFont()).height() + lines * (kLineGap + QFontMetrics(lineFont()).height()) + kLineGap +
                     QFontMetrics(hintFont()).height();
    return sm.top() + sm.bottom() + 2 * kPadding + left;
}

QSize MouvementTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return QSize(option.rect.width(), heightFor(int(middleLines(index).size())));
}

void MouvementTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel border on whole pixels, which keeps it sharp
    // under antialiasing.
    const QRectF card = QRectF(option.rect.marginsRemoved(Card::shadowMargins())).adjusted(0.5, 0.5, -0.5, -0.5);
    Paint::shadow(p, card, kRadius, Theme::alpha(Theme::darkText, 0.04), 4, 16);
    const bool hovered = option.state & QStyle::State_MouseOver;
    p.setPen(QPen(Theme::alpha(Theme::border, 0.7), 1));
    p.setBrush(hovered ? Theme::surfaceHover : Theme::surface);
    p.drawRoundedRect(card, kRadius, kRadius);

    const QRect content = option.rect.marginsRemoved(Card::shadowMargins()).adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const bool depot = index.data(MouvementRows::DepotRole).toBool();
    const QColor tone = depot ? Theme::successGreen : Theme::errorRed;
    const QFontMetrics tfm(titleFont());
    const QFontMetrics lfm(lineFont());

    // The right column: the signed amount, the balance after it, the receipt icon.
    const QString amount = index.data(QueryListModel::TrailingRole).toString();
    const QString after = index.data(MouvementRows::BalanceAfterRole).toString();
    // The amount is never cut short: a little room past its measured width for the spacing of the title font.
    const int column = qMin(qMax(tfm.horizontalAdvance(amount), lfm.horizontalAdvance(after)) + 12, content.width() / 2);
    // QRect::right() is left + width - 1, hence the + 1. If the content's right is 313 and the
    // column is 92 wide, the column starts at 222 and ends exactly at 313.
    const QRect right(content.right() - column + 1, content.top(), column, content.height());
    p.setFont(titleFont());
    p.setPen(tone);
    p.drawText(QRect(right.left(), right.top(), right.width(), tfm.height()), Qt::AlignRight | Qt::AlignVCenter,
               amount);
    p.setFont(lineFont());
    p.setPen(Theme::slate);
    // A balance too wide for the column is cut at its start, so its last characters stay readable.
    p.drawText(QRect(right.left(), right.top() + tfm.height() + kLineGap, right.width(), lfm.height()),
               Qt::AlignRight | Qt::AlignVCenter, lfm.elidedText(after, Qt::ElideLeft, right.width()));
    const QRect icon(right.right() - kIcon + 1, right.bottom() - kIcon + 1, kIcon, kIcon);
    Icons::icon(QStringLiteral("receipt"), Theme::slate, kIcon).paint(&p, icon);

    // The left column.
    const int width = qMax(0, right.left() - 12 - content.left());
    // From here y runs down the left column: title, then a gap and a line for each middle line,
    // then a gap and the hint.
    int y = content.top();
    p.setFont(titleFont());
    p.setPen(tone);
    p.drawText(QRect(content.left(), y, width, tfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tfm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
    y += tfm.height();
    p.setFont(lineFont());
    // Each turn advances by kLineGap plus one line height, the same amount heightFor counts per
    // line. Drawing a line that middleLines does not return would push the hint past the tile's
    // padding.
    for (const QString& line : middleLines(index)) {
        y += kLineGap;
        p.setPen(Theme::slate);
        p.drawText(QRect(content.left(), y, width, lfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   lfm.elidedText(line, Qt::ElideRight, width));
        y += lfm.height();
    }
    y += kLineGap;
    const QFontMetrics hfm(hintFont());
    p.setFont(hintFont());
    p.setPen(Theme::mutedText);
    p.drawText(QRect(content.left(), y, width, hfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               hfm.elidedText(AppTranslations::tr(QStringLiteral("compte_client_tap_to_print")), Qt::ElideRight, width));
    // The view paints its other rows with the same painter, so the pen, brush, font and render
    // hint set here must be undone.
    p.restore();
}
