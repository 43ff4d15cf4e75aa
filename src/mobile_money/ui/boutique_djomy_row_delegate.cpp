/*
 * Paints payments or payouts straight from the model's roles, as a table row or a card depending
 * on table_. sizeHint reserves an item's height and paintRow or paintCard fills it, measuring with
 * the same fonts and constants. The two sides must stay in step: a line drawn without being
 * counted would run into the next item. kind_ chooses the columns and the card's lines.
 */
#include "mobile_money/ui/boutique_djomy_row_delegate.h"

#include "foundation/app_translations.h"
#include "mobile_money/boutique_djomy_rows_model.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QPainter>

namespace {
using M = BoutiqueDjomyRowsModel;

constexpr int kRowHeight = 52;
// Blank strip below each card: sizeHint adds it to the item and paintCard trims it off before
// drawing.
constexpr int kCardGap = 8;
constexpr int kPad = 14;
constexpr int kLineGap = 4;

QFont cellFont() { return Theme::font(13, 500); }
QFont boldFont() { return Theme::font(14, 800); }

QString text(const QModelIndex& i, int role) { return i.data(role).toString(); }

// Draws one line centred vertically in r; text wider than r is cut with an ellipsis instead of
// running into the next cell.
void line(QPainter& p, const QRect& r, const QString& t, const QFont& f, const QColor& c, Qt::Alignment a = Qt::AlignLeft) {
    p.setFont(f);
    p.setPen(c);
    const QFontMetrics fm(f);
    p.drawText(r, a | Qt::AlignVCenter, fm.elidedText(t, Qt::ElideRight, r.width()));
}
}  // namespace

BoutiqueDjomyRowDelegate::BoutiqueDjomyRowDelegate(Kind kind, QObject* parent) : QStyledItemDelegate(parent), kind_(kind) {}

QList<int> BoutiqueDjomyRowDelegate::flexes() const {
    // Payouts: 1.3, 1.6, 1.4, 0.8, 1.1 and 1.6 in tenths.
    if (kind_ == Kind::payouts) return {13, 16, 14, 8, 11, 16};
    // Payments, in tenths too. Each list needs six weights, since paintRow reads cells[0] to
    // cells[5]; both add up to 78, so a weight of 13 stands for a sixth.
    return {13, 11, 16, 13, 12, 13};
}

QSize BoutiqueDjomyRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int lh = QFontMetrics(cellFont()).height();
    const bool error = !text(index, M::ErrorRole).isEmpty();
    // An error makes a table row one text line taller; paintRow takes that line off the cells
    // again.
    if (table_) return QSize(option.rect.width(), kRowHeight + (error ? lh : 0));
    int lines = 2;  // the date line and the reference or phone line
    if (kind_ == Kind::payments && !text(index, M::PhoneRole).isEmpty()) ++lines;
    if (kind_ == Kind::payouts && error) ++lines;
    const QMargins sm = Card::shadowMargins();
    // With a bold line of 18 px and a cell line of 16, a payment with a phone needs 18 + 3 * (16 +
    // 4) = 78 px, before padding, shadow and gap.
    const int h = QFontMetrics(boldFont()).height() + lines * (lh + kLineGap);
    return QSize(option.rect.width(), sm.top() + sm.bottom() + 2 * kPad + h + kCardGap);
}

void BoutiqueDjomyRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The view paints its items with one painter, so the fonts, pens and render hint set here must
    // not leak into the next item.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (table_) paintRow(*painter, option.rect, index);
    else paintCard(*painter, option.rect, index);
    painter->restore();
}

void BoutiqueDjomyRowDelegate::paintRow(QPainter& p, const QRect& r, const QModelIndex& index) const {
    p.fillRect(r, PosTableUi::rowBackground(index.row()));
    // QRect::bottom() is the last pixel row inside the rectangle, so the rule stays within the
    // item; the cells below give up that pixel.
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), PosTableUi::rule);
    const QList<QRect> cells = PosTableUi::tableColumns(r.adjusted(0, 0, 0, -1), flexes());
    const QColor ink = PosTableUi::cellText;
    const QColor status = index.data(M::StatusColorRole).value<QColor>();
    const QString error = text(index, M::ErrorRole);
    const int lh = QFontMetrics(cellFont()).height();
    // Takes off the line sizeHint added for an error, so the cells are as tall as in a row without
    // one and the error has space beneath.
    const auto top = [&](const QRect& c) { return error.isEmpty() ? c : QRect(c.left(), c.top(), c.width(), c.height() - lh); };
    line(p, top(cells[0]), text(index, M::DateRole), cellFont(), ink);
    if (kind_ == Kind::payments) {
        line(p, top(cells[1]), text(index, M::WhoRole), cellFont(), ink);
        line(p, top(cells[2]), text(index, M::ReferenceRole), cellFont(), ink);
        line(p, top(cells[3]), text(index, M::PhoneRole), cellFont(), ink);
    } else {
        line(p, top(cells[1]), text(index, M::WhoRole), cellFont(), ink);
        line(p, top(cells[2]), text(index, M::PhoneRole), cellFont(), ink);
        line(p, top(cells[3]), text(index, M::ProviderRole), cellFont(), ink);
    }
    line(p, top(cells[4]), index.data().toString(), boldFont(), PosTableUi::moneyText, Qt::AlignRight);
    PosTableUi::paintStatusBadge(p, top(cells[5]), text(index, M::StatusRole), status, Qt::AlignRight | Qt::AlignVCenter);
    // The error gets only the status column, under the badge, and is elided to that width.
    if (!error.isEmpty())
        line(p, QRect(cells[5].left(), cells[5].bottom() - lh - 6, cells[5].width(), lh), error, Theme::font(11, 500),
             QColor(0xEF4444), Qt::AlignRight);
}

void BoutiqueDjomyRowDelegate::paintCard(QPainter& p, const QRect& r, const QModelIndex& index) const {
    const QRect outer = r.adjusted(0, 0, 0, -kCardGap);
    // The half-pixel inset puts the 1 px border on pixel centres, which keeps it sharp under
    // antialiasing.
    const QRectF card = QRectF(outer.marginsRemoved(Card::shadowMargins())).adjusted(0.5, 0.5, -0.5, -0.5);
    Paint::shadow(p, card, 14, Theme::alpha(Theme::darkText, 0.04), 4, 16);
    p.setPen(QPen(Theme::alpha(Theme::border, 0.7), 1));
    p.setBrush(Theme::surface);
    p.drawRoundedRect(card, 14, 14);
    const QRect c = card.toRect().adjusted(kPad, kPad, -kPad, -kPad);
    const int bh = QFontMetrics(boldFont()).height();
    const int lh = QFontMetrics(cellFont()).height();
    // The badge is painted first because its rectangle limits the amount: in 300 px of content, an
    // 80 px badge at the right leaves 300 - 80 - 8 = 212 px.
    const QRect pill = PosTableUi::paintStatusBadge(p, QRect(c.left() + c.width() / 2, c.top(), c.width() / 2, bh), text(index, M::StatusRole),
                                                    index.data(M::StatusColorRole).value<QColor>(), Qt::AlignRight | Qt::AlignVCenter);
    line(p, QRect(c.left(), c.top(), pill.left() - c.left() - 8, bh), index.data().toString(), boldFont(), Theme::darkText);
    int y = c.top() + bh + kLineGap;
    const QString sep = QStringLiteral(" · ");
    line(p, QRect(c.left(), y, c.width(), lh), text(index, M::DateRole) + sep + text(index, M::WhoRole), cellFont(), Theme::slate);
    y += lh + kLineGap;
    if (kind_ == Kind::payments) {
        line(p, QRect(c.left(), y, c.width(), lh), text(index, M::ReferenceRole), cellFont(), Theme::darkText);
        y += lh + kLineGap;
        // sizeHint makes the same test before counting this line.
        if (!text(index, M::PhoneRole).isEmpty())
            line(p, QRect(c.left(), y, c.width(), lh),
                 AppTranslations::tr(QStringLiteral("boutique_djomy_payment_reference")) + sep + text(index, M::PhoneRole), cellFont(),
                 Theme::slate);
        return;
    }
    if (!text(index, M::PhoneRole).isEmpty())
        line(p, QRect(c.left(), y, c.width(), lh), text(index, M::PhoneRole) + sep + text(index, M::ProviderRole), cellFont(),
             Theme::darkText);
    // Moves down even without a phone, because sizeHint counts this line for every payout; an
    // error therefore sits on the third line either way.
    y += lh + kLineGap;
    if (!text(index, M::ErrorRole).isEmpty())
        line(p, QRect(c.left(), y, c.width(), lh), text(index, M::ErrorRole), cellFont(), QColor(0xEF4444));
}
