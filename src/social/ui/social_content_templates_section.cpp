#include "social/ui/social_content_templates_section.h"

SocialContentTemplatesSection::SocialContentTemplatesSection(SocialUiSources sources, Boutique shop, std::vector<Produit> publishedProducts, std::vector<SocialPromotion> promotions, QWidget* parent) : QWidget(parent) {
    (void)sources;
    (void)shop;
    (void)publishedProducts;
    (void)promotions;
}
