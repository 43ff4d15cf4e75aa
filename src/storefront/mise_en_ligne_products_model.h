#pragma once

#include <QAbstractListModel>

class MiseEnLigneWizardState;

// The go-live wizard's products as rows for the tiles of its products step, in list order; a
// change of the selection repaints the rows, a new list resets them.
class MiseEnLigneProductsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        idRole = Qt::UserRole + 1,
        nameRole,
        priceTextRole,  // the till price in the shop's currency
        imageRole,
        hasPhotoRole,
        selectedRole,
        publishedRole,
    };

    explicit MiseEnLigneProductsModel(MiseEnLigneWizardState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    MiseEnLigneWizardState& state_;
    int rows_ = 0;
};
