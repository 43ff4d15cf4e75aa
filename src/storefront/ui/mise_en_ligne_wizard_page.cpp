#include "storefront/ui/mise_en_ligne_wizard_page.h"

MiseEnLigneWizardPage::MiseEnLigneWizardPage(StorefrontUiSources sources, Boutique shop, bool resume, Navigator& nav,
                                             QWidget* parent)
    : QWidget(parent) {
    (void)sources;
    (void)shop;
    (void)resume;
    (void)nav;
}
