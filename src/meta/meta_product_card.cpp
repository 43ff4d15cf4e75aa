/*
 * Decides which picture address and which price text of a product may be shown publicly, answering
 * "" or a translated text where there is none.
 */
#include "meta/meta_product_card.h"

#include "catalogue/produit.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "session/boutique.h"

namespace MetaProductCard {

QString usableImage(const QString& image) {
    const QString t = image.trimmed();
    // The prefix test is case-sensitive, so "HTTP" is refused, and "default.jpg" counts anywhere
    // in the address.
    if (t.isEmpty() || !t.startsWith(QLatin1String("http")) || t.contains(QLatin1String("default.jpg"))) return QString();
    return t;
}

QString priceText(const Boutique& boutique, const Produit& produit) {
    if (!boutique.siteWeb.afficherPrix || !produit.includePrice) return T("storefront_price_on_request");
    return Money::moneyFormat(docdb::Value(produit.prixVenteEnLigne.value_or(produit.prixVente)), boutique.devise);
}

}  // namespace MetaProductCard
