/*
 * Paints a cash movement as a table row straight from the model's roles, with no widget per row,
 * and builds the matching header out of real widgets. The geometry has one source: cells() divides
 * the row and actionRects() cuts the buttons out of its last cell. Painting and tooltips both go
 * through these rectangles, so a button answers the pointer exactly where it is drawn. The buttons
 * exist only on rows whose ActionsRole is true.
 */
#include "expenses/ui/depense_row_delegate.h"

#include "expenses/depense_rows.h"
#include "foundation/app_translations.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int kSidePadding = 16;
// One weight per column, in painting order. header() repeats the same widths as six cells of 2 and
// one of 1, so a column changed here must be changed there too, or the titles no longer stand
// above their values.
const QList<int> kWeights = {2, 2, 2, 2, 2, 2, 1};
const QColor kExpenseType(0xFF1F2937);
const QColor kEditColor(0xFF3B82F6);
const QColor kCancelColor(0xFFEF4444);

QString tooltipOf(DepenseRowDelegate::Action a) {
    return AppTranslations::tr(a == DepenseRowDelegate::Action::edit ? QStringLiteral("edit") : QStringLiteral("expense_cancel_confirm"));
}

// Empty text is drawn as a dash in the empty-cell colour, whatever colour was passed. Other text
// is first simplified, which turns line breaks and runs of blanks into single spaces, so that a
// value typed over several lines still fits on one, and is then cut with an ellipsis at the cell's
// width.
void paintCell(QPainter& p, const QRect& cell, const QString& text, const QColor& color, int weight = 500) {
    const bool empty = text.isEmpty();
    p.setFont(Theme::font(13, weight));
    p.setPen(empty ? PosTableUi::emptyCellText : color);
    const QFontMetrics fm(p.font());
    const QString shown = empty ? QStringLiteral("—") : fm.elidedText(text.simplified(), Qt::ElideRight, cell.width());
    p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, shown);
}
}  // namespace

DepenseRowDelegate::DepenseRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QList<QRect> DepenseRowDelegate::cells(const QRect& row) { return PosTableUi::weightedCells(row, kWeights, kSidePadding); }

QWidget* DepenseRowDelegate::header() {
    const auto t = [](const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); };
    QList<QWidget*> cells;
    // The titles follow the order in which paint() fills the cells.
    for (const char* key : {"date", "reference", "amount", "type", "description", "user"})
        cells << PosTableUi::headerCell(t(key), 2);
    cells << PosTableUi::headerCell(t("actions"), 1, Qt::AlignHCenter);
    QWidget* bar = PosTableUi::headerBar(cells);
    bar->setObjectName(QStringLiteral("depenseTableHeader"));
    return bar;
}

// Cuts the last cell into two squares, edit first. value() gives an empty rectangle if a square is
// missing, and an empty rectangle contains no point.
QList<std::pair<DepenseRowDelegate::Action, QRect>> DepenseRowDelegate::actionRects(const QRect& row) {
    const QList<QRect> squares = PosTableUi::actionRowRects(cells(row).last(), 2);
    return {{Action::edit, squares.value(0)}, {Action::cancel, squares.value(1)}};
}

QSize DepenseRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), kRowHeight);
}

void DepenseRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    using R = DepenseRows::Role;
    QPainter& p = *painter;
    // The view hands the same painter to row after row, so the font, pen and render hint set here
    // are undone at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const bool hovered = option.state & QStyle::State_MouseOver;
    p.fillRect(row, PosTableUi::rowBackground(index.row()));
    // Laid over the row's own background and before any text, so the tint neither hides the
    // striping nor covers the values.
    if (hovered) p.fillRect(row, PosTableUi::hoverTint);
    p.setPen(QPen(PosTableUi::rule, 1));
    p.drawLine(row.bottomLeft(), row.bottomRight());

    const bool entree = index.data(R::EntreeRole).toBool();
    const QColor kind = DepenseRows::kindColor(entree);
    const QList<QRect> c = cells(row);
    paintCell(p, c[0], index.data(R::DateRole).toString(), PosTableUi::cellText);
    paintCell(p, c[1], index.data(R::ReferenceRole).toString(), PosTableUi::cellText);
    paintCell(p, c[2], index.data(R::AmountRole).toString(), kind, 700);
    // Money coming in shows its type in the kind's colour, like the amount; an expense keeps a
    // dark type, and only its amount is coloured.
    paintCell(p, c[3], index.data(R::TypeRole).toString(), entree ? kind : kExpenseType, 600);
    const QString description = index.data(R::DescriptionRole).toString();
    // A missing description gets a phrase instead of the dash. As that phrase is not empty for
    // paintCell, the pale colour has to be passed explicitly.
    paintCell(p, c[4], description.isEmpty() ? AppTranslations::tr(QStringLiteral("no_description")) : description,
              description.isEmpty() ? PosTableUi::emptyCellText : PosTableUi::cellText);
    paintCell(p, c[5], index.data(R::CashierRole).toString(), PosTableUi::cellText);
    if (index.data(R::ActionsRole).toBool()) {
        // The option tells only that the row is hovered, not where, so the pointer's position is
        // read live to find which of the two buttons to highlight.
        const QPoint mouse = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
        for (const auto& [action, square] : actionRects(row)) {
            const bool edit = action == Action::edit;
            PosTableUi::paintActionIconButton(p, square, edit ? kEditColor : kCancelColor,
                                              edit ? QStringLiteral("edit") : QStringLiteral("close"),
                                              hovered && square.contains(mouse));
        }
    }
    p.restore();
}

// Answers only over a button of a row that offers them. Elsewhere it hides a tooltip still showing
// from a neighbouring button and returns false; the base class is not asked, so a tooltip set in
// the model would not appear.
bool DepenseRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    if (index.data(DepenseRows::ActionsRole).toBool())
        for (const auto& [action, square] : actionRects(option.rect))
            if (square.contains(event->pos())) {
                QToolTip::showText(event->globalPos(), tooltipOf(action), view);
                return true;
            }
    QToolTip::hideText();
    return false;
}
