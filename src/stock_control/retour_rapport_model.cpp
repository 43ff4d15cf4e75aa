/*
 * Feeds a list of returns to a Qt view; reset() swaps the whole list within a model reset, and
 * at() answers null outside it, its pointers holding only until the next reset().
 */
#include "stock_control/retour_rapport_model.h"

int RetourRapportModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(retours_.size()); }

QVariant RetourRapportModel::data(const QModelIndex& index, int role) const {
    const RetourDefectueux* r = at(index.row());
    if (!r || role != Qt::DisplayRole) return {};
    return r->produitNom;
}

void RetourRapportModel::reset(std::vector<RetourDefectueux> retours) {
    beginResetModel();
    retours_ = std::move(retours);
    endResetModel();
}

const RetourDefectueux* RetourRapportModel::at(int row) const {
    return row >= 0 && row < int(retours_.size()) ? &retours_[size_t(row)] : nullptr;
}
