/*
 * Draws the inventories list by hand, as cards or as table rows depending on one flag. Each paint
 * asks the at_ callback for the row's inventory, so the delegate keeps no copy of the data. Column
 * weights are shared by the header, the row cells and the button positions, which keeps them
 * aligned. Painting and tooltips both get the buttons from actionRects, so what is drawn and what
 * responds cannot drift apart.
 */
#include "stock_control/ui/inventaire_item_delegate.h"

#include "foundation/app_translations.h"
#include "stock_control/inventaire_presentation.h"
#include "ui/icons.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWidget>

namespace {
namespace IVP = InventairePresentation;
// The card's height leaves room for three text lines: 112 less margins of 6 above and below is
// 100, less padding of 10 on each side is 80, and three lines of 24 take 72. A fourth line would
// need a taller card.
constexpr int kIvCardHeight = 112;
constexpr int kIvRowHeight = 60;
constexpr int kIvSide = 16;

void ivText(QPainter& p, const QRect& r, const QString& s, const QColor& c, int size, int weight,
            Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
    PosTableUi::paintElided(p, r, s, c, Theme::font(size, weight), a);
}

// A bold label and its value on one line, the value elided.
void ivLabelled(QPainter& p, const QRect& r, const QString& label, const QString& value) {
    p.setFont(Theme::font(13, 700));
    // Measured as the painter draws it, with room for rounding: a label is never cut.
    const int w = std::min(r.width(), p.fontMetrics().horizontalAdvance(label) + 2);
    ivText(p, QRect(r.left(), r.top(), w, r.height()), label, Theme::darkText, 13, 700);
    // The value takes what the label leaves: in a width of 200, a label measured at 40 takes 42
    // and the value 158. If the label fills the width, nothing is left for the value.
    ivText(p, QRect(r.left() + w, r.top(), r.width() - w, r.height()), value, Theme::slate, 13, 500);
}
}  // namespace

// Relative weights, not pixels, in the order date, shop, user, note, articles, actions. The
// header's keys and the cells read in paintRow follow this order, and the actions column must stay
// last because actionRects takes the last cell.
const QList<int>& InventaireItemDelegate::columns() {
    static const QList<int> c{3, 3, 3, 4, 2, 2};
    return c;
}

// The at callback is called without a check, so it must hold a function. An empty selectedId is
// allowed and means that no card is marked as selected.
InventaireItemDelegate::InventaireItemDelegate(InventaireAt at, SelectedId selectedId, bool canDelete, QObject* parent)
    : QStyledItemDelegate(parent), at_(std::move(at)), selectedId_(std::move(selectedId)), canDelete_(canDelete) {}

QWidget* InventaireItemDelegate::header() {
    QList<QWidget*> cells;
    int i = 0;
    for (const char* key : {"date", "shop", "user", "note", "articles"})
        cells << PosTableUi::headerCell(AppTranslations::tr(QString::fromLatin1(key)).toUpper(), columns()[i++]);
    cells << PosTableUi::headerCell(AppTranslations::tr(QStringLiteral("actions")).toUpper(), columns()[5], Qt::AlignHCenter);
    QWidget* bar = PosTableUi::headerBar(cells);
    bar->setObjectName(QStringLiteral("inventaireTableHeader"));
    return bar;
}

// Height depends on the mode alone, not on the content. setTable only stores the flag, so the view
// has to lay its items out again after a switch.
QSize InventaireItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), table_ ? kIvRowHeight : kIvCardHeight);
}

std::vector<std::pair<InventaireItemDelegate::Action, QRect>> InventaireItemDelegate::actionRects(const QRect& row) const {
    if (!table_) return {};
    std::vector<Action> actions{Action::imprimer};
    if (canDelete_) actions.push_back(Action::supprimer);
    const QRect cell = PosTableUi::weightedCells(row, columns(), kIvSide).last();
    const QList<QRect> squares = PosTableUi::actionRowRects(cell, int(actions.size()));
    std::vector<std::pair<Action, QRect>> out;
    // Bounded by both lists, so if fewer squares come back than there are actions, the last
    // actions are left out instead of reading past the end. Without the right to delete, print is
    // the single entry.
    for (int i = 0; i < squares.size() && i < int(actions.size()); ++i) out.push_back({actions[size_t(i)], squares[i]});
    return out;
}

// A row for which the callback has no inventory is left blank. The painter is shared with the
// view's other items, hence the save and restore around the drawing.
void InventaireItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<Inventaire> inv = at_(index.row());
    if (!inv) return;
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QPoint mouse = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    if (table_) paintRow(p, option.rect, *inv, hovered, mouse);
    else paintCard(p, option.rect, *inv, hovered);
    p.restore();
}

void InventaireItemDelegate::paintCard(QPainter& p, const QRect& rect, const Inventaire& inv, bool hovered) const {
    const bool selected = selectedId_ && selectedId_() == inv.id;
    const QRect card = rect.adjusted(10, 6, -10, -6);
    QPainterPath path;
    // The outline is inset by 1.5, half the 3 pixel pen of a selected card, so the thick border
    // stays inside the card's rectangle.
    path.addRoundedRect(QRectF(card).adjusted(1.5, 1.5, -1.5, -1.5), 12, 12);
    p.fillPath(path, hovered ? Theme::surfaceHover : Theme::surface);
    p.setPen(QPen(selected ? Theme::brand : Theme::border, selected ? 3 : 1));
    p.drawPath(path);
    const QRect in = card.adjusted(14, 10, -14, -10);
    const QRect glyph(in.left(), in.center().y() - 22, 44, 44);
    QPainterPath square;
    square.addRoundedRect(QRectF(glyph), 10, 10);
    p.fillPath(square, Theme::alpha(Theme::brand, 0.12));
    Icons::icon(QStringLiteral("inventory"), Theme::brand, 26).paint(&p, glyph.adjusted(9, 9, -9, -9));
    const int x = glyph.right() + 14;
    const QStringList labels{T("date") + QStringLiteral(": "), T("shop") + QStringLiteral(": "), T("user") + QStringLiteral(": ")};
    const QStringList values{IVP::date(inv), IVP::boutique(inv), IVP::utilisateur(inv)};
    const int lineHeight = 24;
    // Centres the block of three lines: it starts 36 above the middle, half of 3 times 24. For a
    // row at the top of the list the middle is 55, so the lines start at 19.
    int y = in.center().y() - lineHeight * 3 / 2;
    for (int i = 0; i < 3; ++i) {
        ivLabelled(p, QRect(x, y, in.right() - x, lineHeight), labels[i], values[i]);
        y += lineHeight;
    }
}

void InventaireItemDelegate::paintRow(QPainter& p, const QRect& r, const Inventaire& inv, bool hovered, const QPoint& mouse) const {
    // The background goes first, then the hover tint over it, then the rule and the texts. The
    // shade is taken from the inventory's id rather than its row number, so it stays with the
    // inventory when the list order changes.
    p.fillRect(r, PosTableUi::rowShade(inv.id));
    if (hovered) p.fillRect(r, PosTableUi::hoverTint);
    p.setPen(QPen(PosTableUi::rule, 1));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    const QList<QRect> c = PosTableUi::weightedCells(r, columns(), kIvSide);
    const QStringList cells = IVP::tableCells(inv);
    ivText(p, c[0], cells[0], Theme::darkText, 13, 600);
    ivText(p, c[1], cells[1], PosTableUi::cellText, 13, 500);
    ivText(p, c[2], cells[2], PosTableUi::cellText, 13, 500);
    // The colour is decided from the note itself, not from the cell's text, so an empty note is
    // muted whatever the table shows in its place.
    ivText(p, c[3], cells[3], IVP::note(inv).isEmpty() ? Theme::mutedText : PosTableUi::cellText, 13, 500);
    PosTableUi::paintStatusBadge(p, c[4], cells[4], Theme::info);
    for (const auto& [action, square] : actionRects(r))
        PosTableUi::paintActionIconButton(p, square, action == Action::imprimer ? Theme::info : Theme::errorRed,
                                          action == Action::imprimer ? QStringLiteral("print") : QStringLiteral("delete"),
                                          hovered && square.contains(mouse));
}

// Answers tooltip requests that fall on a button; anything else goes to the base class. Cards have
// no button rectangles, so they always take the base path.
bool InventaireItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event && view && event->type() == QEvent::ToolTip)
        for (const auto& [action, square] : actionRects(option.rect))
            if (square.contains(event->pos())) {
                QToolTip::showText(event->globalPos(), AppTranslations::tr(action == Action::imprimer ? QStringLiteral("print") : QStringLiteral("delete")), view);
                return true;
            }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
