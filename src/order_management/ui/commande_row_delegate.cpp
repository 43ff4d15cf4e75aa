/*
 * Draws each order as one fixed-height table row and turns clicks and hovers on it into signals
 * and tooltips. The columns come from the shop's kind and the right to see profit, and cells()
 * lays them out by weight. Painting, hit testing and tooltips recompute the geometry from the
 * row's rectangle, so the three have to go on using the same helpers; buttons() likewise serves
 * both the drawing and the hit test. Orders are fetched per index through the callback given at
 * construction, and an index without an order is neither drawn nor clickable.
 */
#include "order_management/ui/commande_row_delegate.h"

#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "orders/client_keys.h"
#include "orders/order_list_filter_state.h"
#include "printing/tickets/storefront_fulfillment.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace C = CommandeListCells;
using Cell = CommandeListCells::Cell;

namespace {
QString tipOf(CommandeRowDelegate::Button b) {
    switch (b) {
    case CommandeRowDelegate::Button::view: return AppTranslations::tr(QStringLiteral("view"));
    case CommandeRowDelegate::Button::edit: return AppTranslations::tr(QStringLiteral("edit"));
    case CommandeRowDelegate::Button::remove: return AppTranslations::tr(QStringLiteral("delete"));
    }
    return {};
}
QString iconOf(CommandeRowDelegate::Button b) {
    return b == CommandeRowDelegate::Button::view ? QStringLiteral("visibility")
           : b == CommandeRowDelegate::Button::edit ? QStringLiteral("edit")
                                                    : QStringLiteral("delete");
}
QColor colorOf(CommandeRowDelegate::Button b) {
    return b == CommandeRowDelegate::Button::view ? PosTableUi::viewColor
           : b == CommandeRowDelegate::Button::edit ? PosTableUi::editColor()
                                                    : PosTableUi::deleteColor();
}

// No client, or a value that is not a string, gives an empty text, which the cells then show as
// blank.
QString clientText(const Commande& o, const QString& key) {
    if (!o.client) return {};
    return o.client->value(key).isString() ? o.client->value(key).toString().trimmed() : QString();
}

// Blank text is drawn as a dash in the empty-cell colour, whatever colour was asked for. A single
// line is elided to the cell's width; several lines are wrapped instead.
void rowText(QPainter& p, const QRect& cell, const QString& t, const QColor& color, int weight = 500,
          Qt::Alignment align = Qt::AlignLeft, int lines = 1) {
    p.save();
    p.setFont(Theme::font(13, weight));
    const QString shown = t.trimmed().isEmpty() ? QStringLiteral("—") : t;
    p.setPen(t.trimmed().isEmpty() ? PosTableUi::emptyCellText : color);
    const QFontMetrics fm(p.font());
    if (lines <= 1) {
        p.drawText(cell, align | Qt::AlignVCenter, fm.elidedText(shown, Qt::ElideRight, cell.width()));
    } else {
        // Two lines at most; the tooltip holds the whole text.
        const int h = qMin(cell.height(), fm.lineSpacing() * lines);
        // The box is centred on the cell: with a line spacing of 18 and a cell 60 high, two lines
        // give h = 36 and the box starts 18 above the centre. A cell lower than the lines need
        // caps h at its own height.
        const QRect box(cell.left(), cell.center().y() - h / 2, cell.width(), h);
        p.drawText(box, align | Qt::AlignVCenter | Qt::TextWordWrap, shown);
    }
    p.restore();
}
}  // namespace

CommandeRowDelegate::CommandeRowDelegate(CommandePageState& state, OrderAt orderAt, QObject* parent)
    : QStyledItemDelegate(parent), state_(state), orderAt_(std::move(orderAt)) {}

std::vector<C::Column> CommandeRowDelegate::columns() const { return C::columns(state_.kind(), state_.canSeeProfit()); }

// Rectangle i belongs to entry i of columns(); callers walk the two lists together by index.
QList<QRect> CommandeRowDelegate::cells(const QRect& row) const {
    QList<int> weights;
    for (const C::Column& c : columns()) weights << c.weight;
    return PosTableUi::weightedCells(row, weights, sidePadding);
}

// Viewing is offered for any order, editing and removal only where the state allows them. The
// order of the list is the order of the squares, which buttonAt() relies on.
QList<CommandeRowDelegate::Button> CommandeRowDelegate::buttons(const Commande& order) const {
    QList<Button> out{Button::view};
    if (state_.allows(OrderActions::Action::edit, order)) out << Button::edit;
    if (state_.allows(OrderActions::Action::moveToTrash, order)) out << Button::remove;
    return out;
}

QSize CommandeRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), rowHeight);
}

std::optional<CommandeRowDelegate::Button> CommandeRowDelegate::buttonAt(const QRect& row, const Commande& order,
                                                                          const QPoint& pos) const {
    // last() takes the actions column to be the final one, and needs at least one column; with the
    // actions elsewhere, clicks would miss the squares that paint() draws in their own cell.
    const QList<Button> bs = buttons(order);
    const QList<QRect> squares = PosTableUi::actionRowRects(cells(row).last(), int(bs.size()));
    for (int i = 0; i < squares.size(); ++i)
        if (squares[i].contains(pos)) return bs[i];
    return std::nullopt;
}

void CommandeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<Commande> order = orderAt_(index);
    if (!order) return;
    QPainter& p = *painter;
    p.save();
    const QRect r = option.rect;
    // An order for which this holds gets its own tint and a 3 px bar at the left edge, in place of
    // the alternate shading.
    const bool returned = order->hasRetourDefectueux();
    if (returned) {
        p.fillRect(r, Theme::alpha(C::Colors::orange, 0.12));
        p.fillRect(QRect(r.left(), r.top(), 3, r.height()), C::Colors::orange);
    } else {
        // The shade follows the order's id, not its position, so an order keeps it when sorting or
        // filtering moves the row; two neighbours may therefore have the same shade.
        p.fillRect(r, (qHash(order->id) % 2U) == 0U ? QColor(Qt::white) : C::Colors::rowShade);
    }
    // After the background and before the cells, so the tint does not cover the text.
    if (option.state & QStyle::State_MouseOver) p.fillRect(r, PosTableUi::hoverTint);
    p.setPen(PosTableUi::rule);
    // A QRect's bottom edge is its last pixel line, so the rule stays inside this row and the next
    // one does not paint over it.
    p.drawLine(r.bottomLeft(), r.bottomRight());
    const std::vector<C::Column> cols = columns();
    const QList<QRect> cs = cells(r);
    for (size_t i = 0; i < cols.size() && int(i) < cs.size(); ++i) {
        if (cols[i].cell == Cell::actions) {
            const QList<Button> bs = buttons(*order);
            const QList<QRect> squares = PosTableUi::actionRowRects(cs[int(i)], int(bs.size()));
            const QPoint mouse = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
            for (int b = 0; b < squares.size(); ++b)
                PosTableUi::paintActionIconButton(p, squares[b], colorOf(bs[b]), iconOf(bs[b]),
                                                  (option.state & QStyle::State_MouseOver) && squares[b].contains(mouse));
            continue;
        }
        paintCell(p, cs[int(i)], cols[i].cell, *order);
    }
    p.restore();
}

void CommandeRowDelegate::paintCell(QPainter& p, const QRect& cell, Cell kind, const Commande& o) const {
    const QString devise = state_.shop().devise;
    const auto money = [&](qint64 amount, const QColor& color, int weight = 600) {
        rowText(p, cell, Money::moneyFormat(docdb::Value(amount), devise), color, weight, Qt::AlignRight);
    };
    switch (kind) {
    case Cell::date: {
        const QRect tile(cell.left(), cell.center().y() - 14, 28, 28);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(Theme::brand, 0.1));
        p.drawRoundedRect(tile, 6, 6);
        QFont f(Theme::iconFamily());
        f.setPixelSize(16);
        p.setFont(f);
        p.setPen(Theme::brand);
        p.drawText(tile, Qt::AlignCenter, Icons::glyph(QStringLiteral("calendar")));
        p.restore();
        // The text starts 36 px in: the 28 px tile and a gap of 8. It may take two lines.
        rowText(p, cell.adjusted(36, 0, 0, 0), Dates::formatDateLong(o.dateCommande.toString(Qt::ISODateWithMs)), PosTableUi::cellText,
             500, Qt::AlignLeft, 2);
        return;
    }
    case Cell::recipient: PosTableUi::paintNameWithAvatar(p, cell, clientText(o, ClientKeys::nomDestinataire)); return;
    case Cell::client: PosTableUi::paintNameWithAvatar(p, cell, clientText(o, ClientKeys::nom)); return;
    case Cell::sender: rowText(p, cell, StorefrontFulfillment::commandeCashierLabel(o), PosTableUi::cellText); return;
    case Cell::livraisonStatus:
    case Cell::deliveryNote: {
        const C::Badge b = C::deliveredBadge(o.status);
        PosTableUi::paintBadge(p, cell, b.text, b.color);
        return;
    }
    case Cell::pressingStatus: {
        const C::Badge b = C::pressingBadge(o);
        PosTableUi::paintBadge(p, cell, b.text, b.color);
        return;
    }
    case Cell::pickupDate:
        // No planned date gives an empty text, hence the dash; red is for an order overdue at the
        // state's current time.
        rowText(p, cell, BoutiquePressing::formatDateRecuperationPrevue(o).value_or(QString()),
             BoutiquePressing::pressingOrderOverdue(o, state_.now()) ? C::Colors::red : Theme::slate);
        return;
    case Cell::reference:
        rowText(p, cell, BoutiqueCargo::cargoCommandeListReference(o.numeroCommande, o.referenceSuivi), PosTableUi::cellText, 700);
        return;
    case Cell::cargoStatus: {
        const C::Badge b = C::cargoBadge(o);
        PosTableUi::paintBadge(p, cell, b.text, b.color);
        return;
    }
    case Cell::table: {
        // The name, then the in-progress and kitchen badges on a second line.
        const QRect top(cell.left(), cell.top() + 6, cell.width(), cell.height() / 2 - 6);
        // For a cell 56 px high, the name has a box of 22 px starting 6 px down and the badges one
        // of 24 px from the centre, enough for pills of 18 px.
        const QRect bottom(cell.left(), cell.center().y(), cell.width(), cell.height() / 2 - 4);
        rowText(p, top, C::tableName(o), PosTableUi::cellText, 600);
        QList<C::Badge> badges;
        // Added first, so this is the badge that keeps its room when the column is too narrow for
        // both.
        if (state_.filters().isListedOpenRestaurantOrder(o.toJson())) badges << C::Badge{AppTranslations::tr(QStringLiteral("in_progress")), C::Colors::orange, {}};
        if (const auto k = state_.kitchenStatus(o)) badges << C::kitchenBadge(*k);
        int x = bottom.left();
        p.save();
        p.setFont(Theme::font(10, 700));
        const QFontMetrics fm(p.font());
        for (const C::Badge& b : badges) {
            // A pill is as wide as its text plus 14 px, cut to what is left of the cell. In a cell
            // 120 px wide from x = 0, a text of 50 px gives a pill of 64 and moves x to 68; 51 px
            // remain, so a second text of 60 px, which wants 74, gets a pill of 51 and is elided
            // to 43.
            const int w = qMin(bottom.right() - x, fm.horizontalAdvance(b.text) + 14);
            // At 14 px or less only the padding would fit, so the remaining badges are left out.
            if (w <= 14) break;
            const QRectF pill(x, bottom.center().y() - 9, w, 18);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Theme::alpha(b.color, 0.4), 1));
            p.setBrush(Theme::alpha(b.color, 0.12));
            p.drawRoundedRect(pill, 9, 9);
            p.setPen(b.color);
            p.drawText(pill, Qt::AlignCenter, fm.elidedText(b.text, Qt::ElideRight, w - 8));
            x += w + 4;
        }
        p.restore();
        return;
    }
    case Cell::server: rowText(p, cell, C::serverName(o), PosTableUi::cellText); return;
    case Cell::totalHt: money(o.montantHtNet(), PosTableUi::moneyText); return;
    case Cell::vat: money(o.montantTva, Theme::grey, 500); return;
    case Cell::totalTtc: money(o.montantTtcNet(), PosTableUi::moneyText, 700); return;
    case Cell::reduction: money(o.reduction, o.reduction < 1 ? Theme::grey : C::Colors::orange, 500); return;
    case Cell::articles: rowText(p, cell, o.produits(), PosTableUi::cellText, 500, Qt::AlignLeft, 2); return;
    case Cell::paid: money(o.montantPayeNet(), C::Colors::green); return;
    case Cell::credit: {
        const QString t = Money::moneyFormat(docdb::Value(o.credit), devise);
        // Below 1 nothing is owed: a credit of 0 is green, 1 is already red.
        PosTableUi::paintBadge(p, cell, t, o.credit < 1 ? C::Colors::green : C::Colors::red);
        return;
    }
    case Cell::profit: money(o.getBenefice(&state_.shop()), C::Colors::green); return;
    case Cell::cashier: {
        const bool online = StorefrontFulfillment::isStorefrontCommande(o);
        // An online order splits the cell, the name above and the badge just under the centre;
        // otherwise the name has the full height.
        const QRect name = online ? QRect(cell.left(), cell.top() + 6, cell.width(), cell.height() / 2 - 6) : cell;
        rowText(p, name, StorefrontFulfillment::commandeCashierLabel(o), PosTableUi::cellText);
        if (online) {
            // A narrow column: the badge's text is cut to fit rather than spilling over.
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setFont(Theme::font(10, 700));
            const QFontMetrics fm(p.font());
            const QString label = AppTranslations::tr(QStringLiteral("online_order"));
            const int w = qMin(cell.width(), fm.horizontalAdvance(label) + 14);
            const QRectF pill(cell.left(), cell.center().y() + 2, w, 18);
            p.setPen(QPen(Theme::alpha(C::Colors::indigo, 0.3), 1));
            p.setBrush(Theme::alpha(C::Colors::indigo, 0.12));
            p.drawRoundedRect(pill, 9, 9);
            p.setPen(C::Colors::indigo);
            p.drawText(pill, Qt::AlignCenter, fm.elidedText(label, Qt::ElideRight, w - 8));
            p.restore();
        }
        return;
    }
    // paint() draws the action squares itself and does not call this for them.
    case Cell::actions: return;
    }
}

// Emits one signal per left-button release on a row with an order: buttonTapped when it falls on
// an action square, tapped anywhere else on the row. Returning false leaves the event to the view,
// true marks it as handled.
bool CommandeRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return false;
    const std::optional<Commande> order = orderAt_(index);
    if (!order) return false;
    if (const auto b = buttonAt(option.rect, *order, me->position().toPoint())) emit buttonTapped(*order, *b);
    else emit tapped(*order);
    return true;
}

// Looks for an action square first, then for the products cell, and builds the text from the order
// at that moment.
bool CommandeRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    const std::optional<Commande> order = orderAt_(index);
    if (!order) return false;
    if (const auto b = buttonAt(option.rect, *order, event->pos())) {
        QToolTip::showText(event->globalPos(), tipOf(*b), view);
        return true;
    }
    // The products text in whole, which the cell cuts at two lines.
    const std::vector<C::Column> cols = columns();
    const QList<QRect> cs = cells(option.rect);
    for (size_t i = 0; i < cols.size() && int(i) < cs.size(); ++i)
        if (cols[i].cell == Cell::articles && cs[int(i)].contains(event->pos())) {
            QToolTip::showText(event->globalPos(), order->produits(), view);
            return true;
        }
    // A tooltip left from the previous cell would otherwise stay up over one that has none.
    QToolTip::hideText();
    return false;
}
