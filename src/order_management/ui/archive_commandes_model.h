#pragma once

#include "orders/commande.h"

#include <QAbstractListModel>

#include <vector>

// A currency archive's credit orders as a list model, so that the order views draw them as
// they draw the live list.
class ArchiveCommandesModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ArchiveCommandesModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void setOrders(std::vector<Commande> orders);
    const Commande& order(int row) const { return orders_.at(size_t(row)); }

private:
    std::vector<Commande> orders_;
};
