/*
 * Presents the picker's product list to a view without copying it: data reads the live list, while
 * rows_ holds the count last announced to the view. The picker's productsReset triggers a full
 * reset; the wizard's changed, which also relays the picker's selection changes, refreshes only
 * the roles that can vary.
 */
#include "storefront/mise_en_ligne_products_model.h"

#include "foundation/money.h"
#include "storefront/mise_en_ligne_wizard_state.h"

// The count is taken at construction because the products may be loaded before the model exists.
MiseEnLigneProductsModel::MiseEnLigneProductsModel(MiseEnLigneWizardState& state, QObject* parent)
    : QAbstractListModel(parent), state_(state), rows_(int(state.picker().products().size())) {
    connect(&state_.picker(), &MiseEnLigneProductPicker::productsReset, this, [this] {
        beginResetModel();
        // The count moves only between the begin and end of the reset, as the view expects of a
        // model.
        rows_ = int(state_.picker().products().size());
        endResetModel();
    });
    connect(&state_, &MiseEnLigneWizardState::changed, this, [this] {
        // Without rows there is no valid index to announce; with 4 rows the range runs from 0 to
        // 3.
        if (rows_ > 0) emit dataChanged(index(0), index(rows_ - 1), {selectedRole, publishedRole});
    });
}

int MiseEnLigneProductsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant MiseEnLigneProductsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(state_.picker().products().size())) return {};
    const MiseEnLigneWizardProduct& p = state_.picker().products()[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case nameRole: return p.nom;
    case idRole: return p.id;
    case priceTextRole: return Money::moneyFormat(docdb::Value(p.prixVente), state_.shop().devise);
    case imageRole: return p.image;
    case hasPhotoRole: return p.hasPhoto();
    case selectedRole: return state_.picker().isSelected(p.id);
    case publishedRole: return p.publieEnLigne;
    default: return {};
    }
}
