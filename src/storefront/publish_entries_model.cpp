/*
 * Presents the entries that pass the publishing page's filters as a flat list for a view. It holds
 * row numbers into the state's entries and no copies, so data reads the current entry at each
 * call. The state's changed signal either resets the list, when other rows became visible, or
 * repaints it. Its entriesReset signal resets it at once.
 */
#include "storefront/publish_entries_model.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "storefront/publish_products_state.h"

PublishEntriesModel::PublishEntriesModel(PublishProductsState& state, QObject* parent) : QAbstractListModel(parent), state_(state) {
    refresh();
    connect(&state_, &PublishProductsState::changed, this, [this] {
        // Edits of one entry change its row in place; a filter or an edit that hides it, the rows.
        if (state_.visibleRows() != rows_) refresh();
        else if (!rows_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
    });
    // A load can replace the entries while the same row numbers stay visible, so here the rows are
    // reset without being compared.
    connect(&state_, &PublishProductsState::entriesReset, this, &PublishEntriesModel::refresh);
}

void PublishEntriesModel::refresh() {
    beginResetModel();
    rows_ = state_.visibleRows();
    endResetModel();
}

int PublishEntriesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QHash<int, QByteArray> PublishEntriesModel::roleNames() const {
    QHash<int, QByteArray> r = QAbstractListModel::roleNames();
    r.insert(PublishedRole, "published");
    r.insert(DirtyRole, "dirty");
    return r;
}

QVariant PublishEntriesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    // Two steps: the view's row gives the entry's row, which gives the entry. With rows 2 and 5
    // visible, view row 1 reads entry 5.
    const int entryRow = rows_[size_t(index.row())];
    const PublishEntry& e = state_.entries()[size_t(entryRow)];
    switch (role) {
    case Qt::DisplayRole: return e.nom;
    case EntryRowRole: return entryRow;
    case PriceTextRole: return Money::moneyFormat(docdb::Value(e.prixVente), e.devise);
    case CategoryRole: return e.categorieNom.value_or(QString()).trimmed();
    case ImageRole: return e.hasPhoto() ? e.image : QString();
    case PublishedRole: return e.publieEnLigne;
    case DirtyRole: return e.isDirty();
    case CustomSettingsRole: return e.hasCustomSettings();
    case OnlinePriceTextRole: return Money::moneyFormat(docdb::Value(e.effectiveOnlinePrice()), e.devise);
    case DeliveryRole: return e.deliveryTime().value_or(QString());
    // A promotion left on for an unpublished product is not shown, just as patch writes it as off.
    case PromoRole: return e.publieEnLigne && e.promoVitrineActif;
    case OnlinePriceInputRole: return e.onlinePriceText;
    case DeliveryInputRole: return e.deliveryTimeText;
    default: return {};
    }
}
