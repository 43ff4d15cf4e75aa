/*
 * Paints a table row from the model's roles, with one Column entry deciding each cell's role,
 * alignment and style. The row is divided by the columns' weights, then each cell is drawn
 * according to its kind. Rows are not widgets, so clicks arrive through editorEvent() and leave as
 * tapped().
 */
#include "hr/ui/hr_request_table_delegate.h"

#include "foundation/query_list_model.h"
#include "hr/ui/employer_row_avatar.h"
#include "ui/pos_table_ui.h"
#include "ui/theme.h"

#include <QMouseEvent>
#include <QPainter>

HrRequestTableDelegate::HrRequestTableDelegate(QList<Column> columns, ProduitImageLoader* images, QObject* parent)
    : QStyledItemDelegate(parent), columns_(std::move(columns)), images_(images) {}

// Keeps the columns' order, so that cell i of the split row belongs to column i.
QList<int> HrRequestTableDelegate::flexes() const {
    QList<int> out;
    for (const Column& c : columns_) out << c.flex;
    return out;
}

QSize HrRequestTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), rowHeight);
}

void HrRequestTableDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    p->save();
    const QRect r = option.rect;
    // The layers go from back to front: the shade derived from the record's id, the hover tint,
    // the rule at the bottom, then the cells. Filling later would cover the text.
    p->fillRect(r, PosTableUi::rowShade(index.data(QueryListModel::IdRole).toString()));
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, PosTableUi::hoverTint);
    p->setPen(PosTableUi::rule);
    p->drawLine(r.bottomLeft(), r.bottomRight());
    const QList<QRect> cells = PosTableUi::tableColumns(r, flexes());
    for (int i = 0; i < columns_.size() && i < cells.size(); ++i) {
        const Column& c = columns_[i];
        const QString text = index.data(c.role).toString();
        switch (c.kind) {
        case Column::Kind::name:
            PosTableUi::paintNameWithAvatar(*p, cells[i], text, [&](QPainter& painter, const QRect& circle) {
                // The inner painter draws the initials from the same text as the name, for when
                // there is no photo to show.
                EmployerRowAvatar::paint(painter, circle, index, option, images_,
                                         [&text](QPainter& q, const QRect& c) { PosTableUi::paintInitialsAvatar(q, c, text); });
            });
            break;
        case Column::Kind::badge:
            PosTableUi::paintStatusBadge(*p, cells[i], text, index.data(QueryListModel::BadgeColorRole).value<QColor>(),
                                         c.align | Qt::AlignVCenter);
            break;
        case Column::Kind::money:
            PosTableUi::paintElided(*p, cells[i], text, PosTableUi::moneyText, Theme::font(13, 600), c.align | Qt::AlignVCenter);
            break;
        case Column::Kind::text:
            PosTableUi::paintElided(*p, cells[i], text, PosTableUi::cellText, Theme::font(13, 500), c.align | Qt::AlignVCenter);
            break;
        }
    }
    p->restore();
}

bool HrRequestTableDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex& index) {
    // Returning false leaves the event to the view's usual handling. A left release is taken as
    // the tap and reported as handled.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    emit tapped(index.row());
    return true;
}
