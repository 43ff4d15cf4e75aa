#pragma once

#include <QAbstractListModel>

#include <vector>

class PublishProductsState;

// The visible entries of the publishing page as rows, for a delegate to draw: follows the
// state's filters and edits without a widget per product.
class PublishEntriesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        EntryRowRole = Qt::UserRole + 1,  // the row in the state's entries
        PriceTextRole,
        CategoryRole,
        ImageRole,
        PublishedRole,
        DirtyRole,
        CustomSettingsRole,
        OnlinePriceTextRole,
        DeliveryRole,
        PromoRole,
        OnlinePriceInputRole,  // the boxes' texts as typed
        DeliveryInputRole,
    };
    explicit PublishEntriesModel(PublishProductsState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int entryRow(int row) const { return rows_.at(size_t(row)); }

    // The filters changed: the rows are chosen again.
    void refresh();

private:
    PublishProductsState& state_;
    std::vector<int> rows_;
};
