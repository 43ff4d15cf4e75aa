#pragma once

#include "real_estate/acteur_immobilier.h"
#include "ui/list_page_views.h"

#include <QList>
#include <QPair>
#include <QStyledItemDelegate>

#include <functional>

// The actor list's rows, painted from the page's list model: as cards (the kind's avatar, the
// name over the kind's badge, the edit and delete buttons, then the phone, e-mail and address
// that are there) or as table rows (name, kind, phone, e-mail, address, actions).
class ImmoActeurDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Action { edit, remove, exporter, anonymise };
    // The actions a row shows, in their order.
    using ActionsOf = std::function<QList<Action>(int row)>;

    static constexpr int kTableRowHeight = 60;

    ImmoActeurDelegate(bool table, ActionsOf actionsOf, QObject* parent = nullptr);

    static QList<ListPageViews::TableColumn> columns();
    static QColor kindColour(TypeActeur type);
    static QString kindIcon(TypeActeur type);
    // Where each of the row's actions stands in its cell.
    QList<QPair<Action, QRect>> actionRects(const QRect& cell, int row) const;
    bool table() const { return table_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) override;

private:
    void paintCard(QPainter& p, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintRow(QPainter& p, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    bool table_;
    ActionsOf actionsOf_;
};
