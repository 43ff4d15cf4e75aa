#pragma once

#include "orders/retour_defectueux.h"

#include <QAbstractListModel>

#include <vector>

// The returns the returns page lists, one row each (its product name as the row's text); the
// delegate paints a row from the record itself.
class RetourRapportModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void reset(std::vector<RetourDefectueux> retours);
    const RetourDefectueux* at(int row) const;

private:
    std::vector<RetourDefectueux> retours_;
};
