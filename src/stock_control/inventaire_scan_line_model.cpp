#include "stock_control/inventaire_scan_line_model.h"

#include "stock_control/inventaire_scan_sheet_state.h"

InventaireScanLineModel::InventaireScanLineModel(const InventaireScanSheetState& state, QObject* parent)
    : QAbstractListModel(parent), state_(state) {
    // A line moves to the top on every count: the rows are read again as a whole.
    connect(&state, &InventaireScanSheetState::linesChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int InventaireScanLineModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(state_.lines().size()); }

QVariant InventaireScanLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(state_.lines().size())) return {};
    if (role == Qt::DisplayRole) return state_.lines()[size_t(index.row())].produit.nom;
    return {};
}
