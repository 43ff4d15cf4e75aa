/*
 * Serves a vector of customers as a flat list whose only text is the name, replaced as a whole by
 * setClients and read back by row through customerAt.
 */
#include "customers/archive_clients_model.h"

ArchiveClientsModel::ArchiveClientsModel(QObject* parent) : QAbstractListModel(parent) {}

int ArchiveClientsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(clients_.size()); }

QVariant ArchiveClientsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(clients_.size())) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return clients_[size_t(index.row())].nom;
    return {};
}

void ArchiveClientsModel::setClients(std::vector<Customer> clients) {
    // The reset makes views drop their indexes, which would otherwise point at rows of the old
    // list.
    beginResetModel();
    clients_ = std::move(clients);
    endResetModel();
}

std::optional<Customer> ArchiveClientsModel::customerAt(int row) const {
    if (row < 0 || row >= int(clients_.size())) return std::nullopt;
    return clients_[size_t(row)];
}
