/*
 * Paints one contract as a rounded card in a list and tells the list how tall that card is.
 * sizeHint and paint stack the same lines, fonts and gaps, so a line added to one has to be added
 * to the other, or the text no longer fits the card. paint reads its texts, colours and signed
 * mark from the model's roles and leaves the avatar to paintLeading, which passes
 * EmployerRowAvatar a fallback that draws the initial. The image loader is the only state;
 * everything else is worked out again at each call.
 */
#include "hr/ui/contrats_card_delegate.h"

#include "foundation/query_list_model.h"
#include "hr/contrats_employes_page_state.h"
#include "hr/ui/employer_avatar.h"
#include "hr/ui/employer_row_avatar.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QPainter>
#include <QStyleOptionViewItem>

namespace {
constexpr int kCcdPadding = 14;
constexpr int kCcdGap = 3;
constexpr int kCcdAvatar = 42;
constexpr int kCcdIcon = 20;
constexpr int kCcdRadius = 14;

QFont ccdTitleFont() { return HeadingKit::heading(15).font; }
QFont ccdLineFont() { return Theme::font(13, 500); }
QFont ccdMoneyFont() { return Theme::font(13, 700); }
QFont ccdMotifFont() {
    QFont f = Theme::font(12, 500);
    f.setItalic(true);
    return f;
}
QFont ccdPillFont() { return Theme::font(11, 700); }
// 4 px above and below the centred text. sizeHint and paint both take it into the first line's
// height, since the pill can be taller than the name.
int ccdPillHeight() { return QFontMetrics(ccdPillFont()).height() + 8; }

// Takes off the shadow margins, then 14 px on each side: a card 360 px wide inside its shadow has
// 332 px of content. sizeHint adds the same margins and padding back, so the two must change
// together.
QRect ccdContent(const QRect& row) {
    return row.marginsRemoved(Card::shadowMargins()).adjusted(kCcdPadding, kCcdPadding, -kCcdPadding, -kCcdPadding);
}

QString ccdMotif(const QModelIndex& index) { return index.data(ContratsEmployesPageState::MotifRole).toString(); }

// Draws one line at y, then moves y below it, so the calls in paint must come in the order shown.
// Text that is too wide is cut with an ellipsis and never wraps, which keeps to the height
// sizeHint counted.
void ccdLine(QPainter& p, int& y, int left, int width, const QString& text, const QFont& font, const QColor& color) {
    const QFontMetrics fm(font);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRect(left, y, width, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(text, Qt::ElideRight, width));
    y += fm.height() + kCcdGap;
}
}  // namespace

ContratsCardDelegate::ContratsCardDelegate(ProduitImageLoader* images, QObject* parent) : CardDelegate(parent), images_(images) {}

// What remains beside the avatar (42 and 12) and the end icon (20 and 8): 332 px of content leaves
// 250. A row too narrow for them gives 0, not a negative width.
int ContratsCardDelegate::textWidth(const QRect& row) {
    const QRect c = ccdContent(row);
    return qMax(0, c.width() - kCcdAvatar - 12 - kCcdIcon - 8);
}

QSize ContratsCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // One height for every card (the list asks one row only): the reason's line is kept in each.
    const int first = qMax(QFontMetrics(ccdTitleFont()).height(), ccdPillHeight());
    // The three middle lines are the type, the salary and the period. The avatar's 42 px is the
    // floor for the sum, so small fonts cannot cut the photo.
    const int h = first + kCcdGap + 3 * (QFontMetrics(ccdLineFont()).height() + kCcdGap) + QFontMetrics(ccdMotifFont()).height();
    const QMargins sm = Card::shadowMargins();
    return QSize(option.rect.width(), sm.top() + sm.bottom() + 2 * kCcdPadding + qMax(h, kCcdAvatar));
}

void ContratsCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards centres the 1 px border on whole pixels, which keeps it crisp with
    // antialiasing.
    const QRectF card = QRectF(option.rect.marginsRemoved(Card::shadowMargins())).adjusted(0.5, 0.5, -0.5, -0.5);
    Paint::shadow(p, card, kCcdRadius, Theme::alpha(Theme::darkText, 0.04), 4, 16);
    const bool hovered = option.state & QStyle::State_MouseOver;
    p.setPen(QPen(Theme::alpha(Theme::border, 0.7), 1));
    p.setBrush(hovered ? Theme::surface.darker(102) : Theme::surface);
    p.drawRoundedRect(card, kCcdRadius, kCcdRadius);

    const QRect content = ccdContent(option.rect);
    const QRect avatar(content.left(), content.top(), kCcdAvatar, kCcdAvatar);
    // The inner save and restore keep pen, font or clip changes made for the avatar away from the
    // rest of the card.
    p.save();
    paintLeading(p, avatar, option, index);
    p.restore();
    // QRect::right() is left + width - 1, hence the + 1: with content columns 0 to 331 the icon
    // takes 312 to 331.
    const QRect icon(content.right() - kCcdIcon + 1, content.center().y() - kCcdIcon / 2, kCcdIcon, kCcdIcon);
    QFont glyphs(Theme::iconFamily());
    glyphs.setPixelSize(18);
    p.setFont(glyphs);
    const bool signedCopy = index.data(ContratsEmployesPageState::SignedRole).toBool();
    p.setPen(signedCopy ? QColor(0x3B, 0x82, 0xF6) : Theme::slate);
    p.drawText(icon, Qt::AlignCenter, Icons::glyph(index.data(QueryListModel::TrailingIconRole).toString()));

    const int left = avatar.right() + 12;
    const int width = textWidth(option.rect);
    // The name with the status pill at the end of its line.
    const QString badge = index.data(QueryListModel::BadgeRole).toString();
    const QFontMetrics pfm(ccdPillFont());
    const int pillWidth = badge.isEmpty() ? 0 : pfm.horizontalAdvance(badge) + 20;
    const int firstHeight = qMax(QFontMetrics(ccdTitleFont()).height(), ccdPillHeight());
    // With 250 px and a badge text of 60, the pill takes 80 and the name keeps 162. Without a
    // badge the 8 px gap is still taken off, leaving 242.
    const int nameWidth = qMax(0, width - pillWidth - 8);
    const QFontMetrics tfm(ccdTitleFont());
    p.setFont(ccdTitleFont());
    p.setPen(Theme::darkText);
    p.drawText(QRect(left, content.top(), nameWidth, firstHeight), Qt::AlignLeft | Qt::AlignVCenter,
               tfm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameWidth));
    if (!badge.isEmpty()) {
        const QColor color = index.data(QueryListModel::BadgeColorRole).value<QColor>();
        // A row without a valid badge colour gets a slate pill; the one tone serves the faint
        // fill, the border and the full-strength text.
        const QColor tone = color.isValid() ? color : Theme::slate;
        const QRectF pill(left + width - pillWidth, content.top() + (firstHeight - ccdPillHeight()) / 2.0, pillWidth, ccdPillHeight());
        const QRectF edge = pill.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(Theme::alpha(tone, 0.25), 1));
        p.setBrush(Theme::alpha(tone, 0.12));
        p.drawRoundedRect(edge, edge.height() / 2, edge.height() / 2);
        p.setFont(ccdPillFont());
        p.setPen(tone);
        p.drawText(pill, Qt::AlignCenter, badge);
    }
    int y = content.top() + firstHeight + kCcdGap;
    ccdLine(p, y, left, width, index.data(ContratsEmployesPageState::TypePosteRole).toString(), ccdLineFont(), Theme::slate);
    ccdLine(p, y, left, width, index.data(QueryListModel::TrailingRole).toString(), ccdMoneyFont(), Theme::darkText);
    ccdLine(p, y, left, width, index.data(ContratsEmployesPageState::PeriodRole).toString(), ccdLineFont(), Theme::slate);
    const QString motif = ccdMotif(index);
    // The reason comes last, so leaving it out moves no other line.
    if (!motif.isEmpty()) ccdLine(p, y, left, width, motif, ccdMotifFont(), Theme::slate);
    p.restore();
}

void ContratsCardDelegate::paintLeading(QPainter& p, const QRect& tile, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QString shown = index.data(Qt::DisplayRole).toString();
    // "—" stands for a copy without a name: its avatar asks "?".
    const QString name = shown == QStringLiteral("—") ? QString() : shown;
    const QFont base = option.font;
    // The callback refers to the local name and font, so it may only be called before this method
    // returns.
    EmployerRowAvatar::paint(p, tile, index, option, images_, [&name, &base](QPainter& painter, const QRect& circle) {
        EmployerAvatar::paintInitial(painter, QRectF(circle), name, base);
    });
}
