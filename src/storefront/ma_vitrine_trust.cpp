/*
 * Answers the four trust checklist rows from the shop's stored settings and the published count
 * passed in; nothing is read or written, so the caller must hand over a current shop.
 */
#include "storefront/ma_vitrine_trust.h"

#include "session/site_web_legal.h"

namespace MaVitrineTrust {

// One way to order is enough: online payment counts only when switched on and its credentials are
// ready, while either order mode without online payment counts alone.
bool ordersDone(const Boutique& shop) {
    const SiteWebBoutique& s = shop.siteWeb;
    return (s.djomyActif && shop.djomyCredentialsReady()) || s.commandeSansPaiementActif || s.paiementLivraisonActif;
}

bool legalDone(const Boutique& shop) {
    const SiteWebLegal legal = shop.siteWeb.legal();
    return legal.hasCgv() && legal.hasPrivacy() && legal.hasReturns();
}

bool domainDone(const Boutique& shop) { return shop.siteWeb.domaineActif(); }

std::vector<Item> items(const Boutique& shop, int publishedCount) {
    return {{Row::products, QStringLiteral("ma_vitrine_trust_products"), publishedCount > 0},
            {Row::orders, QStringLiteral("ma_vitrine_trust_orders"), ordersDone(shop)},
            {Row::legal, QStringLiteral("ma_vitrine_trust_legal"), legalDone(shop)},
            {Row::domain, QStringLiteral("ma_vitrine_trust_domain"), domainDone(shop)}};
}

}  // namespace MaVitrineTrust
