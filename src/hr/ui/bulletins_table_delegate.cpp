/*
 * Draws the payslip rows of the desktop table by hand and turns mouse releases on them into
 * buttonTapped signals. Painting and hit testing derive their geometry in the same way, the cells
 * from flexes() and the action squares from the size of buttons(), so a square reacts exactly
 * where it was drawn. Texts and the badge come from the index's roles, while the rights behind the
 * buttons come from the page state. No action is carried out here: the signal only names the row
 * and the button.
 */
#include "hr/ui/bulletins_table_delegate.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "hr/bulletins_page_state.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// Positions in the cell list, so their order and number must match headerKeys(), flexes() and
// aligns(); a new column has to be added to all four.
enum BtdColumn { btdEmployee, btdPeriod, btdNet, btdStatus, btdActions };
}  // namespace

BulletinsTableDelegate::BulletinsTableDelegate(BulletinsPageState& state, QObject* parent) : QStyledItemDelegate(parent), state_(state) {}

QStringList BulletinsTableDelegate::headerKeys() {
    return {trKey("employee"), trKey("payslip_period"), trKey("net"), trKey("status"), trKey("actions")};
}

QList<int> BulletinsTableDelegate::flexes() { return {3, 2, 2, 2, 2}; }

QList<Qt::Alignment> BulletinsTableDelegate::aligns() {
    return {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignHCenter};
}

// The position in the returned list is also the position of the square, both when painting and
// when hit testing. A payslip already "valide", for a user who may neither delete it nor return it
// to draft, gives just {pdf}, hence one square.
QList<BulletinsTableDelegate::Button> BulletinsTableDelegate::buttons(const QModelIndex& index) const {
    QList<Button> out;
    if (state_.canValidate() && index.data(BulletinsPageState::StatutRole).toString() != QStringLiteral("valide")) out << Button::validate;
    out << Button::pdf;
    // The state is asked by row number, so the view must show the rows in the state's own order.
    // When it has no payslip for the row, the delete and return buttons are left out and the other
    // two are unaffected.
    const std::optional<Bulletin> b = state_.bulletinAt(index.row());
    if (b && state_.mayDelete(*b)) out << Button::remove;
    if (b && state_.mayReturnToDraft(*b)) out << Button::toDraft;
    return out;
}

QSize BulletinsTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), rowHeight);
}

void BulletinsTableDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    p->save();
    const QRect r = option.rect;
    // The cast gives null for another model class, a proxy for instance; the id is then empty and
    // the shade no longer depends on the row.
    const auto* model = qobject_cast<const QueryListModel*>(index.model());
    const QString id = model ? model->document(index.row()).id() : QString();
    p->fillRect(r, PosTableUi::rowShade(id));
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, PosTableUi::hoverTint);
    p->setPen(PosTableUi::rule);
    // QRect's bottom edge lies inside the rectangle: a row of 60 starting at y = 0 gets its rule
    // at y = 59, so the next row does not paint over it.
    p->drawLine(r.bottomLeft(), r.bottomRight());
    const QList<QRect> cells = PosTableUi::tableColumns(r, flexes());
    PosTableUi::paintNameWithAvatar(*p, cells[btdEmployee], index.data(Qt::DisplayRole).toString());
    PosTableUi::paintElided(*p, cells[btdPeriod], index.data(BulletinsPageState::PeriodRole).toString(), PosTableUi::cellText,
                            Theme::font(13, 500));
    PosTableUi::paintElided(*p, cells[btdNet], index.data(QueryListModel::TrailingRole).toString(), PosTableUi::moneyText,
                            Theme::font(13, 600), Qt::AlignRight | Qt::AlignVCenter);
    PosTableUi::paintStatusBadge(*p, cells[btdStatus], index.data(QueryListModel::BadgeRole).toString(),
                                 index.data(QueryListModel::BadgeColorRole).value<QColor>(), Qt::AlignCenter);
    const QList<Button> b = buttons(index);
    // One square per button, which is what makes squares[i] valid for every i of the loop below.
    const QList<QRect> squares = PosTableUi::actionRowRects(cells[btdActions], int(b.size()));
    for (int i = 0; i < b.size(); ++i) {
        switch (b[i]) {
        case Button::validate:
            PosTableUi::paintActionIconButton(*p, squares[i], BulletinsPageState::statusColor(QStringLiteral("valide")),
                                              QStringLiteral("check_circle"), false);
            break;
        case Button::pdf:
            PosTableUi::paintActionIconButton(*p, squares[i], PosTableUi::viewColor, QStringLiteral("picture_as_pdf"), false);
            break;
        case Button::remove:
            PosTableUi::paintActionIconButton(*p, squares[i], PosTableUi::deleteColor(), QStringLiteral("delete"), false);
            break;
        case Button::toDraft:
            PosTableUi::paintActionIconButton(*p, squares[i], BulletinsPageState::statusColor(QStringLiteral("brouillon")),
                                              QStringLiteral("undo"), false);
            break;
        }
    }
    p->restore();
}

bool BulletinsTableDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Presses, moves and other events are left to the view by returning false; only the release of
    // the left button acts.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return false;
    const QList<QRect> cells = PosTableUi::tableColumns(option.rect, flexes());
    // The list is computed anew from the state at the moment of the release, not remembered from
    // the last paint.
    const QList<Button> b = buttons(index);
    const QList<QRect> squares = PosTableUi::actionRowRects(cells[btdActions], int(b.size()));
    for (int i = 0; i < b.size(); ++i)
        if (squares[i].contains(me->position().toPoint())) {
            // With {validate, pdf, remove}, a release inside squares[1] emits pdf. The return
            // keeps the same release from also reaching the row's own tap below.
            emit buttonTapped(index.row(), b[i]);
            return true;
        }
    // A tap on the row prints the payslip, as the cards do.
    emit buttonTapped(index.row(), Button::pdf);
    return true;
}
