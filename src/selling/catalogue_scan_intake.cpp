#include "selling/catalogue_scan_intake.h"

CatalogueScanIntake::CatalogueScanIntake(BarcodeWedge& wedge, CatalogueSellingHooks& hooks, std::function<bool()> isCurrentRoute,
                                         std::function<bool()> searchHasFocus)
    : wedge_(wedge), hooks_(hooks), isCurrentRoute_(std::move(isCurrentRoute)), searchHasFocus_(std::move(searchHasFocus)) {
    subscription_ = wedge_.subscribe({[this] { return canTake(); }, [this](const QString& code) { take(code); }});
}

CatalogueScanIntake::~CatalogueScanIntake() { wedge_.unsubscribe(subscription_); }

bool CatalogueScanIntake::canTake() const {
    return (!isCurrentRoute_ || isCurrentRoute_()) && !(searchHasFocus_ && searchHasFocus_());
}

void CatalogueScanIntake::take(const QString& code) {
    if (!canTake()) return;
    if (const std::optional<Produit> p = hooks_.produitByBarcode(code.trimmed())) {
        hooks_.productChosen(*p);
    } else {
        hooks_.showError(QStringLiteral("no_product"), QStringLiteral("no_product_for_barcode"));
    }
}
