#pragma once

#include "orders/commande.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

// The customer detail's orders, one row each, as the detail state last read them.
class ClientCommandesModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setCommandes(std::vector<Commande> orders);
    const Commande* at(int row) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Commande> orders_;
};

// One order of the customer detail: the side bar green when paid and red with credit, the
// number and total, the print icon, the date and line count, the credit badge, and the
// buttons "open_order" and, with credit, "settle_credit".
class CommandeTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Hit { print, open, settle };
    CommandeTileDelegate(const ClientCommandesModel& model, QString currency, bool maySettle, QObject* parent = nullptr);

    static constexpr int tileHeight = 132;
    // The texts a person reads on the tile, in order.
    QStringList texts(const Commande& c) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void tapped(const Commande& order, CommandeTileDelegate::Hit hit);

private:
    struct Layout {
        QRect card, bar, title, amount, print, date, badge, open, settle;
    };
    Layout layout(const QRect& item, const Commande& c) const;
    bool settles(const Commande& c) const { return maySettle_ && c.credit > 0; }

    const ClientCommandesModel& model_;
    QString currency_;
    bool maySettle_;
};
