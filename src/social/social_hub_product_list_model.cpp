/*
 * Serves a shop's products to a view as rows, keeping its own copy of the shop and the list and
 * replacing both together. Texts are worked out when the view asks for a role.
 */
#include "social/social_hub_product_list_model.h"

#include "foundation/money.h"

SocialHubProductListModel::SocialHubProductListModel(QObject* parent) : QAbstractListModel(parent) {}

// Both members change between the begin and end calls, so attached views drop their old indexes
// and never pair new products with the previous currency.
void SocialHubProductListModel::setProducts(const Boutique& shop, std::vector<Produit> products) {
    beginResetModel();
    shop_ = shop;
    products_ = std::move(products);
    endResetModel();
}

// A valid parent has no children, which keeps the model a flat list.
int SocialHubProductListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(products_.size()); }

QString SocialHubProductListModel::priceText(const Boutique& shop, const Produit& product) {
    const qint64 price = product.prixVenteEnLigne ? *product.prixVenteEnLigne : product.prixVente;
    return Money::moneyFormat(docdb::Value(price), shop.devise);
}

QVariant SocialHubProductListModel::data(const QModelIndex& index, int role) const {
    // Rows outside the list give an empty value, so the at() below does not throw.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const Produit& p = products_.at(size_t(index.row()));
    switch (role) {
    case Qt::DisplayRole: return p.nom;
    case QueryListModel::IdRole: return p.id;
    case QueryListModel::SubtitleRole: return priceText(shop_, p);
    case QueryListModel::LeadingIconRole: return neutralIcon();
    case QueryListModel::TrailingIconRole: return QStringLiteral("share");
    case ImageUrlRole: return p.image.trimmed();
    default: return {};
    }
}
