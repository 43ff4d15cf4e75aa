#include "meta/ui/facebook_carousel_composer_sheet.h"

void showFacebookCarouselComposerSheet(QWidget* host, MetaUiSources sources, Boutique shop,
                                       std::optional<std::vector<Produit>> products, QStringList initialSelection,
                                       std::function<void()> onPublished) {
    (void)host;
    (void)sources;
    (void)shop;
    (void)products;
    (void)initialSelection;
    (void)onPublished;
}
