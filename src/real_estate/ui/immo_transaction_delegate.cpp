/*
 * Paints, measures and hit-tests one transaction per row, as a table row or as a card, the shape
 * being fixed at construction. The rectangles of the checkbox and buttons are computed in one
 * place each, and painting, measuring and tap lookup all use them, so what is drawn is what
 * responds. Texts and permitted actions come from the model's roles, while ticks, selection mode
 * and the delete right are read from the page's state at the time of the call. Nothing is cached,
 * so a change of mode or width needs the view to lay its rows out again.
 */
#include "real_estate/ui/immo_transaction_delegate.h"

#include "foundation/app_translations.h"

#include "foundation/query_list_model.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/theme_figure_colours.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QPainter>

namespace {

using ItdState = ImmoTransactionsState;
using ItdAction = ImmoTransactionsState::Action;

// These values index the rectangles built from flexes(), so their order must stay that of
// columns(): a column added in one place must be added at the same position in the other.
enum ItdColumn { itdCheck, itdReference, itdBien, itdLocataire, itdEcheance, itdMontant, itdStatut, itdActions };

constexpr int kItdPadding = 14;
constexpr int kItdGap = 6;
constexpr int kItdRadius = 14;
constexpr int kItdBox = 20;
constexpr int kItdButtonHeight = 34;
constexpr int kItdButtonGap = 8;
constexpr int kItdButtonPad = 14;  // each side of a card button's icon and text
constexpr int kItdButtonIcon = 16;
constexpr int kItdIconGap = 6;

// Padding on both sides, the icon, its gap, the text and 2 px to spare. A text 60 px wide gives 28
// + 16 + 6 + 60 + 2 = 112.
int itdButtonWidth(const QFontMetrics& fm, const QString& text) {
    return 2 * kItdButtonPad + kItdButtonIcon + kItdIconGap + fm.horizontalAdvance(text) + 2;
}

QFont itdReferenceFont() { return HeadingKit::heading(15).font; }
QFont itdKindFont() { return Theme::font(12, 500); }
QFont itdLineFont() { return Theme::font(13, 500); }
QFont itdAmountFont() { return Theme::font(20, 800); }
QFont itdPillFont() { return Theme::font(11, 700); }
QFont itdButtonFont() { return Theme::font(12, 700); }

// A card's inner area: the row less the margins kept for the shadow, then less the padding.
// sizeHint adds the same amounts back, so the two must change together.
QRect itdContent(const QRect& row) {
    return row.marginsRemoved(Card::shadowMargins()).adjusted(kItdPadding, kItdPadding, -kItdPadding, -kItdPadding);
}

int itdLine() { return QFontMetrics(itdLineFont()).height(); }

// The taller of the checkbox and the two text lines with their 2 px gap, a gap paint repeats when
// it places the lines.
int itdHeadHeight() {
    return qMax(kItdBox, QFontMetrics(itdReferenceFont()).height() + 2 + QFontMetrics(itdKindFont()).height());
}

int itdViewWidth(const QStyleOptionViewItem& option) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) return view->viewport()->width();
    return option.rect.width();
}

// The box is a character of the icon font, set 2 px larger than kItdBox and centred in a rectangle
// widened by 1 px on each side to hold it. The disabled look is a paler ink and nothing more:
// refusing the tap is up to the page.
void itdCheckbox(QPainter& p, const QRect& box, bool ticked, bool enabled) {
    QFont f(Theme::iconFamily());
    f.setPixelSize(kItdBox + 2);
    p.setFont(f);
    const QColor c = ticked ? Theme::figureColours().urgent : Theme::slate;
    p.setPen(enabled ? c : Theme::alpha(c, 0.35));
    p.drawText(box.adjusted(-1, -1, 1, 1), Qt::AlignCenter,
               Icons::glyph(ticked ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank")));
}

}  // namespace

ImmoTransactionDelegate::ImmoTransactionDelegate(const ImmoTransactionsState* state, bool table, QObject* parent)
    : QStyledItemDelegate(parent), state_(state), table_(table) {}

// The tone arrives in paint as an integer cast to the enum, so the return after the switch answers
// for a value outside the four cases.
QColor ImmoTransactionDelegate::toneColour(ImmoTransactionsState::Tone tone) {
    const Theme::FigureColours& c = Theme::figureColours();
    switch (tone) {
    case ItdState::Tone::paye: return c.goodRate;
    case ItdState::Tone::enAttente: return c.lowRate;
    case ItdState::Tone::enRetard:
    case ItdState::Tone::annule: return c.urgent;
    }
    return c.urgent;
}

// The page gives the same list to the table's heading, so headings and cells share these weights.
// The checkbox column weighs 1 against 2 for the others and has no heading text.
QList<ListPageViews::TableColumn> ImmoTransactionDelegate::columns() {
    return {{QString(), 1, Qt::AlignLeft},
            {T("reference"), 2, Qt::AlignLeft},
            {T("immo_property"), 2, Qt::AlignLeft},
            {T("immo_tenant"), 2, Qt::AlignLeft},
            {T("immo_due_date"), 2, Qt::AlignLeft},
            {T("amount"), 2, Qt::AlignRight},
            {T("status"), 2, Qt::AlignHCenter},
            {T("actions"), 2, Qt::AlignHCenter}};
}

QList<int> ImmoTransactionDelegate::flexes() const {
    QList<int> out;
    for (const ListPageViews::TableColumn& c : columns()) out << c.flex;
    return out;
}

bool ImmoTransactionDelegate::showsCheckbox() const {
    // The table always has its column (ticked only with the right); a card only in selection
    // mode or for a user who may delete.
    if (table_) return true;
    return state_->selectionMode() || state_->canAddPaiements();
}

// The table centres the box in its cell. QRect::center rounds down, hence the + 1: in a cell from
// y 0 to 55 the centre is 27, so the box starts at 18 and leaves 18 px above and below. The card
// centres it on the head lines instead.
QRect ImmoTransactionDelegate::checkboxRect(const QRect& row) const {
    if (table_) {
        const QRect cell = PosTableUi::tableColumns(row, flexes()).at(itdCheck);
        return QRect(cell.left(), cell.center().y() - kItdBox / 2 + 1, kItdBox, kItdBox);
    }
    const QRect content = itdContent(row);
    return QRect(content.left(), content.top() + (itdHeadHeight() - kItdBox) / 2, kItdBox, kItdBox);
}

// Returns the buttons this row offers, already placed in the row's own coordinates. A card in
// selection mode has none, which leaves its whole surface to ticking; a table row keeps its
// buttons.
QList<ImmoTransactionDelegate::Button> ImmoTransactionDelegate::buttons(const QRect& row, const QModelIndex& index) const {
    QList<Button> out;
    if (!table_ && state_->selectionMode()) return out;
    const Theme::FigureColours& fc = Theme::figureColours();
    if (index.data(ItdState::EncaisserRole).toBool())
        out << Button{ItdAction::encaisser, T("immo_collect"), QStringLiteral("payments"), Theme::brand, true, {}};
    // The role carries the button's wording, and an empty one means there is nothing to print for
    // this row.
    const QString print = index.data(ItdState::PrintRole).toString();
    if (!print.isEmpty()) out << Button{ItdAction::imprimer, print, QStringLiteral("print"), Theme::slateDark, false, {}};
    if (index.data(ItdState::SupprimerRole).toBool())
        out << Button{ItdAction::supprimer, T("delete_permanently"), QStringLiteral("delete"), fc.urgent, false, {}};
    if (out.isEmpty()) return out;
    if (table_) {
        // One square is asked for per button, because the loop below takes them by position.
        const QList<QRect> squares = PosTableUi::actionRowRects(PosTableUi::tableColumns(row, flexes()).at(itdActions), int(out.size()));
        for (int i = 0; i < out.size(); ++i) out[i].rect = squares.at(i);
        return out;
    }
    // The card's buttons flow from the left under the texts, wrapping as the width asks.
    const QRect content = itdContent(row);
    const QFontMetrics fm(itdButtonFont());
    // The first pass only counts the rows, since the block hangs from the bottom of the card and
    // its top must be known before placing. With 300 px and buttons of 112, 130 and 120, the third
    // would end at 378, so there are two rows.
    int rows = 1, x = content.left();
    for (const Button& b : out) {
        // A label wider than the card is capped here and elided in paint.
        const int w = qMin(content.width(), itdButtonWidth(fm, b.text));
        // The first test keeps a button that opens a row where it is, even at full width, so no
        // empty row is counted. The + 1 is there because QRect::right is the last pixel inside.
        if (x > content.left() && x + w > content.right() + 1) {
            ++rows;
            x = content.left();
        }
        x += w + kItdButtonGap;
    }
    // Two rows take 2 * 34 + 8 = 76 px, so the block starts 76 px above the content's lower edge.
    int y = content.bottom() + 1 - rows * kItdButtonHeight - (rows - 1) * kItdButtonGap;
    x = content.left();
    // The wrapping test must stay identical to the counting pass, or the block would no longer end
    // at the content's edge.
    for (Button& b : out) {
        const int w = qMin(content.width(), itdButtonWidth(fm, b.text));
        if (x > content.left() && x + w > content.right() + 1) {
            x = content.left();
            y += kItdButtonHeight + kItdButtonGap;
        }
        b.rect = QRect(x, y, w, kItdButtonHeight);
        x += w + kItdButtonGap;
    }
    return out;
}

QSize ImmoTransactionDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = itdViewWidth(option);
    if (table_) return QSize(width, kTableRowHeight);
    // The same sum as paint's descent: head, gap, three lines each followed by 2 px, then the
    // amount. Any change to the spacing there belongs here too.
    int h = itdHeadHeight() + kItdGap + 3 * (itdLine() + 2) + QFontMetrics(itdAmountFont()).height();
    // The height of 1000 is a placeholder: the real one is not known yet, and only the block's own
    // extent is read back, which depends on the width alone. Two rows of buttons measure 34 + 8 +
    // 34 = 76.
    const QList<Button> bs = buttons(QRect(0, 0, width, 1000), index);
    if (!bs.isEmpty()) h += kItdGap + 4 + (bs.last().rect.bottom() - bs.first().rect.top() + 1);
    const QMargins sm = Card::shadowMargins();
    return QSize(width, sm.top() + sm.bottom() + 2 * kItdPadding + h);
}

void ImmoTransactionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QString id = index.data(QueryListModel::IdRole).toString();
    const bool selected = state_->isSelected(id);
    const QColor tone = toneColour(ItdState::Tone(index.data(ItdState::ToneRole).toInt()));
    const QString statut = index.data(QueryListModel::BadgeRole).toString();
    const QList<Button> bs = buttons(option.rect, index);
    const bool hoveredRow = option.state & QStyle::State_MouseOver;
    // Where the pointer is over the rows, for the hovered button's fill.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The style option tells which row is hovered but not where, so the cursor is mapped into the
    // viewport, the coordinates the button rectangles use. The fallback point lies outside the
    // rows.
    const QPoint mouse = view && hoveredRow ? view->viewport()->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);

    if (table_) {
        const QRect r = option.rect;
        // A ticked row trades its usual shade for a light tint, and the hover tint goes over
        // either.
        p.fillRect(r, selected ? Theme::alpha(Theme::figureColours().urgent, 0.06) : PosTableUi::rowShade(id));
        if (hoveredRow) p.fillRect(r, PosTableUi::hoverTint);
        p.setPen(PosTableUi::rule);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        const QList<QRect> cells = PosTableUi::tableColumns(r, flexes());
        // Without the delete right the box is still drawn, but pale.
        itdCheckbox(p, checkboxRect(r), selected, state_->canAddPaiements());
        PosTableUi::paintElided(p, cells[itdReference], index.data(Qt::DisplayRole).toString(), Theme::darkText, Theme::font(13, 600));
        PosTableUi::paintElided(p, cells[itdBien], index.data(ItdState::BienRole).toString(), PosTableUi::cellText, Theme::font(13, 500));
        const QString locataire = index.data(ItdState::LocataireRole).toString();
        PosTableUi::paintElided(p, cells[itdLocataire], locataire.isEmpty() ? QStringLiteral("—") : locataire, PosTableUi::cellText,
                                Theme::font(13, 500));
        PosTableUi::paintElided(p, cells[itdEcheance], index.data(ItdState::EcheanceRole).toString(), PosTableUi::cellText,
                                Theme::font(13, 500));
        PosTableUi::paintElided(p, cells[itdMontant], index.data(QueryListModel::TrailingRole).toString(), Theme::brand,
                                Theme::font(13, 700), Qt::AlignRight | Qt::AlignVCenter);
        PosTableUi::paintStatusBadge(p, cells[itdStatut], statut, tone, Qt::AlignCenter);
        for (const Button& b : bs) PosTableUi::paintActionIconButton(p, b.rect, b.colour, b.icon, hoveredRow && b.rect.contains(mouse));
        p.restore();
        return;
    }

    // Half a pixel inwards puts the 1 px antialiased outline on whole pixels rather than across
    // two.
    const QRectF card = QRectF(option.rect.marginsRemoved(Card::shadowMargins())).adjusted(0.5, 0.5, -0.5, -0.5);
    Paint::shadow(p, card, kItdRadius, Theme::alpha(Theme::darkText, 0.04), 4, 16);
    p.setPen(QPen(selected ? Theme::alpha(Theme::figureColours().urgent, 0.45) : Theme::alpha(tone, 0.2), selected ? 2 : 1));
    // The whole card reacts to the pointer in selection mode only, when a tap anywhere on it
    // changes its tick.
    p.setBrush(hoveredRow && state_->selectionMode() ? Theme::surface.darker(102) : Theme::surface);
    p.drawRoundedRect(card, kItdRadius, kItdRadius);

    const QRect content = itdContent(option.rect);
    const int headH = itdHeadHeight();
    int left = content.left();
    if (showsCheckbox()) {
        itdCheckbox(p, checkboxRect(option.rect), selected, true);
        left += kItdBox + 10;
    }
    const QFontMetrics pfm(itdPillFont());
    // 10 px on each side of the status: a 60 px text makes an 80 px pill, set against the right
    // edge.
    const int pillW = pfm.horizontalAdvance(statut) + 20;
    const int pillH = pfm.height() + 8;
    const QRectF pill(content.right() + 1 - pillW, content.top() + (headH - pillH) / 2.0, pillW, pillH);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(tone, 0.12));
    p.drawRoundedRect(pill, pillH / 2.0, pillH / 2.0);
    p.setPen(tone);
    p.setFont(itdPillFont());
    p.drawText(pill, Qt::AlignCenter, statut);
    // The reference and kind get what lies between the checkbox and the pill, less a 10 px gap. A
    // very long status could make that negative, hence the floor at zero.
    const int textW = qMax(0, int(pill.left()) - 10 - left);
    const QFontMetrics rfm(itdReferenceFont());
    const QFontMetrics kfm(itdKindFont());
    const int textTop = content.top() + (headH - (rfm.height() + 2 + kfm.height())) / 2;
    p.setFont(itdReferenceFont());
    p.setPen(Theme::darkText);
    p.drawText(QRect(left, textTop, textW, rfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               rfm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textW));
    p.setFont(itdKindFont());
    p.setPen(Theme::slate);
    p.drawText(QRect(left, textTop + rfm.height() + 2, textW, kfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               kfm.elidedText(index.data(QueryListModel::SubtitleRole).toString(), Qt::ElideRight, textW));

    int y = content.top() + headH + kItdGap;
    const QFontMetrics lfm(itdLineFont());
    p.setFont(itdLineFont());
    p.setPen(Theme::slateDark);
    // Trimming drops the space left after the colon when there is no tenant; the table shows a
    // dash in that case.
    const QStringList lines{T("immo_property") + QStringLiteral(": ") + index.data(ItdState::BienRole).toString(),
                            (T("immo_tenant") + QStringLiteral(": ") + index.data(ItdState::LocataireRole).toString()).trimmed(),
                            T("immo_due_date") + QStringLiteral(": ") + index.data(ItdState::EcheanceRole).toString()};
    for (const QString& line : lines) {
        p.drawText(QRect(content.left(), y, content.width(), lfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   lfm.elidedText(line, Qt::ElideRight, content.width()));
        y += lfm.height() + 2;
    }
    const QFontMetrics afm(itdAmountFont());
    p.setFont(itdAmountFont());
    p.setPen(Theme::brand);
    p.drawText(QRect(content.left(), y, content.width(), afm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               afm.elidedText(index.data(QueryListModel::TrailingRole).toString(), Qt::ElideRight, content.width()));

    const QFontMetrics bfm(itdButtonFont());
    for (const Button& b : bs) {
        const QRectF r = QRectF(b.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool hot = hoveredRow && b.rect.contains(mouse);
        p.setPen(b.filled ? Qt::NoPen : QPen(Theme::alpha(b.colour, 0.6), 1));
        p.setBrush(b.filled ? (hot ? b.colour.darker(110) : b.colour) : (hot ? Theme::alpha(b.colour, 0.12) : Theme::surface));
        p.drawRoundedRect(r, 10, 10);
        const QColor ink = b.filled ? Theme::onBrand : b.colour;
        QFont icon(Theme::iconFamily());
        icon.setPixelSize(16);
        // The reverse of itdButtonWidth: a 112 px button leaves 62 for a 60 px text, so elision
        // happens only when the width was capped.
        const int textW = b.rect.width() - 2 * kItdButtonPad - kItdButtonIcon - kItdIconGap;
        const QString text = bfm.elidedText(b.text, Qt::ElideRight, textW);
        const int total = kItdButtonIcon + kItdIconGap + bfm.horizontalAdvance(text);
        // Icon and text are centred as one group, measured after elision.
        const int x0 = b.rect.center().x() - total / 2;
        p.setFont(icon);
        p.setPen(ink);
        p.drawText(QRect(x0, b.rect.top(), kItdButtonIcon, b.rect.height()), Qt::AlignCenter, Icons::glyph(b.icon));
        p.setFont(itdButtonFont());
        p.drawText(QRect(x0 + kItdButtonIcon + kItdIconGap, b.rect.top(), textW + 2, b.rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   text);
    }
    p.restore();
}

// The row must be the rectangle the view paints it in, with the point in the same coordinates. The
// checkbox is tried first, widened by 8 px all round to make a 36 px target; a tap that meets
// nothing is left to the caller.
std::optional<ImmoTransactionsState::Action> ImmoTransactionDelegate::actionAt(const QRect& row, const QModelIndex& index,
                                                                               const QPoint& at) const {
    if (showsCheckbox() && checkboxRect(row).adjusted(-8, -8, 8, 8).contains(at)) return ItdAction::select;
    for (const Button& b : buttons(row, index))
        if (b.rect.contains(at)) return b.action;
    return std::nullopt;
}
