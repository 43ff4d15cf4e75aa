#pragma once

#include "ui/list_page_views.h"

#include <QStyledItemDelegate>

#include <functional>

// The lease list's desktop table rows, painted from the page's model: reference, property,
// tenant, period, rent, status badge and, for a running lease, the edit and terminate icons of
// the users who hold their rights.
class ImmoContratsTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 56;
    static QList<ListPageViews::TableColumn> columns();

    ImmoContratsTableDelegate(std::function<bool()> canEdit, std::function<bool()> canResilier, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;
    // "Résilier" over the terminate icon.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) override;

    // The action squares of a row, in its cell: edit then terminate, those the row shows.
    QRect editRect(const QRect& cell, const QModelIndex& index) const;
    QRect resilierRect(const QRect& cell, const QModelIndex& index) const;

signals:
    void tapped(int row);
    void editTapped(int row);
    void resilierTapped(int row);

private:
    QList<QRect> actionRects(const QRect& cell, const QModelIndex& index, bool* edit, bool* resilier) const;

    std::function<bool()> canEdit_;
    std::function<bool()> canResilier_;
};
