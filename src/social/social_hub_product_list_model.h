#pragma once

#include "catalogue/produit.h"
#include "foundation/query_list_model.h"
#include "session/boutique.h"

#include <QAbstractListModel>

#include <vector>

// The hub's products to share as card rows: the name, the online price in the shop's currency,
// the picture's address for the delegate and a share glyph.
class SocialHubProductListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        ImageUrlRole = QueryListModel::FirstAreaRole,  // the picture's address; empty without one
    };

    explicit SocialHubProductListModel(QObject* parent = nullptr);
    void setProducts(const Boutique& shop, std::vector<Produit> products);
    const Produit& product(int row) const { return products_.at(size_t(row)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // "prix_vente_en_ligne" when set, else "prix_vente", in the shop's currency.
    static QString priceText(const Boutique& shop, const Produit& product);
    static QString neutralIcon() { return QStringLiteral("inventory_2"); }

private:
    Boutique shop_;
    std::vector<Produit> products_;
};
