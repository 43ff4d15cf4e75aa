/*
 * Builds the action list and the two text lines for one product, from its fields alone and without
 * keeping any state.
 */
#include "categories/produit_quick_actions.h"

#include "foundation/money.h"

namespace ProduitQuickActions {

// The order of the list is fixed: a product without a picture gets edit and selectImage, one with
// a picture gets removeBackground and applyImage between them.
std::vector<Item> items(const Produit& p) {
    std::vector<Item> out;
    out.push_back({Kind::edit, QStringLiteral("Modifier l'article"), QStringLiteral("Éditer les informations du produit"),
                   QStringLiteral("edit"), QColor(0x21, 0x96, 0xF3)});
    // Both actions work on an existing picture, so they depend on the address being set.
    if (!p.image.isEmpty()) {
        out.push_back({Kind::removeBackground, QStringLiteral("Supprimer l'arrière-plan"),
                       QStringLiteral("Retirer l'arrière-plan de l'image"), QStringLiteral("auto_awesome"), QColor(0x9C, 0x27, 0xB0)});
        out.push_back({Kind::applyImage, QStringLiteral("Appliquer l'image"), QStringLiteral("Utiliser cette image pour d'autres produits"),
                       QStringLiteral("layers"), QColor(0xFF, 0x98, 0x00)});
    }
    out.push_back({Kind::selectImage, QStringLiteral("Sélectionner une image"), QStringLiteral("Chercher et télécharger depuis Google"),
                   QStringLiteral("image"), QColor(0x4C, 0xAF, 0x50)});
    return out;
}

// Formats the sale price with the shop's own currency.
QString priceLine(const Produit& p, const Boutique& shop) {
    return QStringLiteral("Prix: ") + Money::moneyFormat(p.prixVente, shop.devise);
}

QString stockLine(const Produit& p) { return QStringLiteral("Stock: ") + QString::number(p.stock); }

}  // namespace ProduitQuickActions
