#pragma once

#include "ledger/ledger_batch.h"
#include "session/boutique.h"
#include "stock/emplacement_stock.h"
#include "stock_control/inventaire_scan_line.h"
#include "stock_control/stock_control_sources.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Commits a scanned count in one ledger batch ("inventaire.scan"): the categories and products
// made during the count, the codes attached to existing products, the inventory document and
// the corrections that bring the location to what was counted. Refusals raise StockError (its
// text translated) with nothing written.
class InventaireScanService {
public:
    static inline const QString tag = QStringLiteral("inventaire.scan");
    static constexpr int kMaxLines = 240;

    explicit InventaireScanService(StockControlSources sources, std::optional<LedgerCommitter> committer = std::nullopt);

    // Needs creerInventaire; a line making a product needs ajouterModifierDesProduits (so does
    // attaching a code to an existing one), a category made needs ajouterModifierCategorie, as
    // the shared server asks. Refused "inventory_scan_batch_too_large" past 240 lines or past
    // the batch's write limit.
    QCoro::Task<void> commit(Boutique shop, EmplacementStock emplacement, std::vector<InventaireScanLine> lines,
                             std::optional<QString> note) const;

    // A new product's document: "nom" (else its first code), the one sale unit, "cree_via"
    // "inventaire_scan" and the stock given.
    static docdb::Map newProductData(const QStringList& codes, const docdb::Map& categorie, const Produit& produit, qint64 stock);

private:
    struct ResolvedCategorie {
        QString id;
        docdb::Map categorie;
        bool isNew = false;
        std::optional<docdb::Map> doc;
    };
    // A category for a new product that has none: the shop's first, a product's, or a new "Divers".
    QCoro::Task<ResolvedCategorie> resolveCategorie(Boutique shop) const;

    StockControlSources s_;
    LedgerCommitter committer_;
};
