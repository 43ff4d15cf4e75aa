/*
 * Passes codes from the barcode wedge to the selling screen. A code taken while the route is
 * current is trimmed and looked up in the background, then ends in productChosen() or in an error
 * toast. The subscription lasts as long as this object.
 */
#include "selling/catalogue_scan_intake.h"

#include "foundation/offline_safe.h"

CatalogueScanIntake::CatalogueScanIntake(BarcodeWedge& wedge, CatalogueSellingHooks& hooks, std::function<bool()> isCurrentRoute)
    : wedge_(wedge), hooks_(hooks), isCurrentRoute_(std::move(isCurrentRoute)) {
    // Both callbacks capture this, so the destructor has to unsubscribe them.
    subscription_ = wedge_.subscribe({[this] { return canTake(); }, [this](const QString& code) { take(code); }});
}

CatalogueScanIntake::~CatalogueScanIntake() {
    *alive_ = false;
    wedge_.unsubscribe(subscription_);
}

bool CatalogueScanIntake::canTake() const {
    // Without a route test the intake accepts codes at all times.
    return !isCurrentRoute_ || isCurrentRoute_();
}

void CatalogueScanIntake::take(const QString& code) {
    if (!canTake()) return;
    runInBackground(lookUp(code.trimmed()), logBackgroundFailure(QStringLiteral("selling.scan")));
}

QCoro::Task<void> CatalogueScanIntake::lookUp(QString code) {
    // The coroutine's own share of the flag outlives the intake. If the intake is destroyed during
    // the lookup, the flag reads false and hooks_, a member of the destroyed object, is not
    // touched.
    const std::shared_ptr<bool> alive = alive_;
    auto lookup = hooks_.produitByBarcode(code);
    const std::optional<Produit> p = co_await lookup;
    if (!*alive) co_return;
    if (p) {
        hooks_.productChosen(*p);
    } else {
        hooks_.showError(QStringLiteral("no_product"), QStringLiteral("no_product_for_barcode"));
    }
}
