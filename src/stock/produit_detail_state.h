#pragma once

#include "catalogue/produit.h"
#include "catalogue/sale_unit_form.h"
#include "session/boutique.h"
#include "stock/produit_detail_rules.h"
#include "stock/stock_sources.h"

#include <QObject>
#include <QStringList>

#include <optional>
#include <vector>

class Navigator;

// One product of a shop on a full screen, without its widgets. It follows the product's
// document (a snapshot of a missing document keeps the last known product) and, when the shop
// tracks expiry, the product's lots. The writes go through Produit::update, which checks the
// session user's right again; canEdit() is asked each time the screen is drawn.
class ProduitDetailState : public QObject {
    Q_OBJECT
public:
    ProduitDetailState(StockSources sources, Produit produit, Boutique boutique, Navigator& nav, QObject* parent = nullptr);
    ~ProduitDetailState() override;

    const Produit& produit() const { return produit_; }
    const Boutique& boutique() const { return boutique_; }
    const QStringList& barcodes() const { return barcodes_; }
    std::vector<ProduitDetailRules::Tile> tiles() const;
    std::vector<ProduitDetailRules::UnitLine> unitLines() const;
    bool showsLots() const;
    bool lotsLoaded() const { return lotsLoaded_; }
    std::vector<ProduitDetailRules::LotLine> lotLines() const;
    bool canEdit() const;

    // The editor on the current product; the screen keeps following the document meanwhile.
    void openEditor();
    // After the user confirmed. An array-remove of the one code, so codes added elsewhere stay.
    bool removeBarcode(const QString& code);
    // The remaining list written whole; the product's prices stay as they are.
    bool deleteUnit(const QString& unitId);
    // edited: the unit the sheet was opened on. A failure leaves everything as it was and
    // says why (a field's message, or "sale_unit_save_error" as a toast).
    SaleUnitForm::Outcome saveUnit(const SaleUnitForm::Input& input, const std::optional<docdb::Map>& edited);

signals:
    void changed();
    // Texts already translated; the message then the title.
    void toast(bool success, const QString& message, const QString& title);

private:
    void onSnapshot(const docdb::DocumentSnapshot& snap);
    void followLots();
    // Shows a unit change at once; the next snapshot confirms it.
    void applyLocally(const docdb::Map& patch);
    bool write(const docdb::Map& patch, const QString& failureKey);

    StockSources sources_;
    Produit produit_;
    Boutique boutique_;
    Navigator& nav_;
    QStringList barcodes_;
    std::vector<LotProduit::Lot> lots_;
    bool lotsLoaded_ = false;
    docdb::ListenerRegistration productListener_;
    docdb::ListenerRegistration lotsListener_;
};
