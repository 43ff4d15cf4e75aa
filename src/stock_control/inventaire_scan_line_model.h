#pragma once

#include <QAbstractListModel>

class InventaireScanSheetState;

// The scan sheet's counted lines as rows (the product's name for display), reset whenever the
// lines change; a delegate paints each from the state's line.
class InventaireScanLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit InventaireScanLineModel(const InventaireScanSheetState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const InventaireScanSheetState& state_;
};
