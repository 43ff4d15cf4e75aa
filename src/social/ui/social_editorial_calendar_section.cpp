#include "social/ui/social_editorial_calendar_section.h"

SocialEditorialCalendarSection::SocialEditorialCalendarSection(SocialUiSources sources, Boutique shop, std::vector<Produit> publishedProducts, std::vector<Produit> unsharedProducts, std::vector<SocialPromotion> promotions, QWidget* parent) : QWidget(parent) {
    (void)sources;
    (void)shop;
    (void)publishedProducts;
    (void)unsharedProducts;
    (void)promotions;
}
