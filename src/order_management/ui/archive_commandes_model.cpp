/*
 * Serves a vector of orders as a flat list whose only data role gives the order number.
 */
#include "order_management/ui/archive_commandes_model.h"

ArchiveCommandesModel::ArchiveCommandesModel(QObject* parent) : QAbstractListModel(parent) {}

int ArchiveCommandesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(orders_.size()); }

QVariant ArchiveCommandesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(orders_.size())) return {};
    if (role == Qt::DisplayRole) return orders_[size_t(index.row())].numeroCommande;
    return {};
}

void ArchiveCommandesModel::setOrders(std::vector<Commande> orders) {
    // The swap stands between begin and end, so views drop their old indexes before rows change.
    beginResetModel();
    orders_ = std::move(orders);
    endResetModel();
}
