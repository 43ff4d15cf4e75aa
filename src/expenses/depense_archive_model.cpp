/*
 * Swaps the whole row set inside one model reset, so views drop their old indexes, and hands a
 * valid row's roles to DepenseRows with the current currency.
 */
#include "expenses/depense_archive_model.h"

#include "expenses/depense_rows.h"

void DepenseArchiveModel::setRows(std::vector<Depense> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int DepenseArchiveModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant DepenseArchiveModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    return DepenseRows::data(rows_[size_t(index.row())], role, currency_, false);
}
