/*
 * Accepts its arguments and returns at once; the casts to void only keep the compiler from warning
 * about unused parameters.
 */
#include "social/ui/social_product_share_sheet.h"

void showSocialProductShareSheet(QWidget* host, const MetaUiSources& meta, SocialServices& social, Boutique shop,
                                 Produit product, std::optional<std::vector<Produit>> publishedProducts,
                                 std::function<void()> onShared) {
    (void)host;
    (void)meta;
    (void)social;
    (void)shop;
    (void)product;
    (void)publishedProducts;
    (void)onShared;
}
