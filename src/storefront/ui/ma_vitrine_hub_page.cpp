#include "storefront/ui/ma_vitrine_hub_page.h"

MaVitrineHubPage::MaVitrineHubPage(StorefrontUiSources sources, Boutique shop, bool showSuccess, Navigator& nav, QWidget* parent)
    : QWidget(parent) {
    (void)sources;
    (void)shop;
    (void)showSuccess;
    (void)nav;
}
