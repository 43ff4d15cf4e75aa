/*
 * Serves a flat list of ready-written rows to Qt views, one role per field, and replaces the whole
 * list at once inside a model reset.
 */
#include "mobile_money/boutique_djomy_rows_model.h"

// Rows have no children: a valid parent gets 0, or a view could ask for rows under rows.
int BoutiqueDjomyRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant BoutiqueDjomyRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= int(rows_.size())) return {};
    const Row& r = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return r.amount;
    case DateRole: return r.date;
    case WhoRole: return r.who;
    case ReferenceRole: return r.reference;
    case PhoneRole: return r.phone;
    case ProviderRole: return r.provider;
    case StatusRole: return r.status;
    case StatusColorRole: return r.statusColor;
    case ErrorRole: return r.error;
    default: return {};
    }
}

void BoutiqueDjomyRowsModel::setRows(std::vector<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}
