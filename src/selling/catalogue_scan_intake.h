#pragma once

#include "catalogue/barcode_wedge.h"
#include "catalogue/produit.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// What the catalogue asks of the selling screen's controller.
class CatalogueSellingHooks {
public:
    virtual ~CatalogueSellingHooks() = default;
    // The product carrying the code, or none; it may wait for the search list to load.
    virtual QCoro::Task<std::optional<Produit>> produitByBarcode(QString code) = 0;
    // A tap, a pick or a scan: one unit of the primary packaging, or the packaging sheet.
    virtual void productChosen(const Produit& produit) = 0;
    // The error toast (translation keys).
    virtual void showError(const QString& titleKey, const QString& messageKey) = 0;
};

// Takes codes from the keyboard wedge for the catalogue while its route is the current one, the
// search field's focus or not: a reader's run typed there is a scan, taken out of the field.
class CatalogueScanIntake {
public:
    CatalogueScanIntake(BarcodeWedge& wedge, CatalogueSellingHooks& hooks, std::function<bool()> isCurrentRoute);
    ~CatalogueScanIntake();
    CatalogueScanIntake(const CatalogueScanIntake&) = delete;
    CatalogueScanIntake& operator=(const CatalogueScanIntake&) = delete;

    bool canTake() const;
    void take(const QString& code);

private:
    QCoro::Task<void> lookUp(QString code);

    BarcodeWedge& wedge_;
    CatalogueSellingHooks& hooks_;
    std::function<bool()> isCurrentRoute_;
    int subscription_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
