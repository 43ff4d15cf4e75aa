#pragma once

#include "catalogue/produit.h"
#include "docdb/database.h"
#include "ledger/ledger_batch.h"
#include "ledger/stock_write.h"
#include "session/boutique.h"
#include "session/utilisateur.h"
#include "stock/emplacement_stock.h"
#include "stock/stock_sources.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// Moves stock between the shop floor and the warehouses of one shop, and answers how much a
// place holds. Refusals are StockError, raised before anything is committed; reads happen
// before the batch and its changes are increments, so devices changing one row add up. Each
// commit is one LedgerBatch through the sources' write guard.
//
// Lines of transfers and stock-ins: {"produit": product map with "id" and "nom", "quantite"}.
// Inventory lines: {"produit", "ancien_stock" (recorded), "nouveau_stock" (counted)}.
namespace EntrepotStockService {

inline constexpr int kMaxInventoryFloorProducts = 450;

// The shop floor: the product's "stock" through the offline-safe reader; a warehouse: its row.
QCoro::Task<qint64> qtyAtEmplacement(QString boutiqueId, EmplacementStock emplacement, QString produitId, docdb::Database db,
                                     WriteGuardService& guard);
// The shop floor: each product's stock read now (one gone: its stock as held); a warehouse:
// the rows there (products without one are absent).
QCoro::Task<QuantiteMap> qtysForProduits(QString boutiqueId, EmplacementStock emplacement, std::vector<Produit> produits,
                                         docdb::Database db, WriteGuardService& guard);

// Needs transfererEntrepot. Each product's lines are added up before the source is checked.
// The transfer is dated by the sources' clock.
QCoro::Task<void> commitTransfert(StockSources sources, Utilisateur user, Boutique shop, EmplacementStock destination,
                                  docdb::Array lignes, std::optional<QString> note, EmplacementStock source);
// Needs gererEntrepot. Only the rows change; no document records the stock-in.
QCoro::Task<void> commitAjoutManuel(StockSources sources, Utilisateur user, Boutique shop, QString entrepotId,
                                    QString entrepotNom, docdb::Array lignes);
// The warehouse side of a reception or delivery (factor 1) or of its cancellation (factor -1),
// queued into the caller's batch; never commits.
QCoro::Task<void> queueReceptionDeltas(LedgerBatch& ledger, QString boutiqueId, docdb::Map quantites,
                                       QString entrepotId, QString entrepotNom, QHash<QString, QString> noms,
                                       qint64 factor, docdb::Database db, WriteGuardService& guard);
// How a count's batch is made: a new document under a generated id, or (the offline replay)
// created under the id given, so that a second replay is refused "already-exists".
struct InventaireSave {
    std::optional<QString> documentId;
    QString tag = QStringLiteral("entrepotStock.inventaire");
};

// Writes the inventory document (its lines as InventaireLignes::queue stores them) and moves each place by counted minus recorded, applied to
// what the place holds at commit time, so sales made during the count are kept. Refuses
// "inventory_batch_too_large" before committing past 450 floor products or past the batch's
// write limit (a published product's storefront copy takes a write too), and "select_warehouse"
// for a warehouse without an id. False when the document given was already there: nothing is
// written then.
QCoro::Task<bool> applyInventaireDeltas(docdb::Database db, WriteGuardService& guard, LedgerCommitter committer,
                                        QString boutiqueId, EmplacementStock emplacement, docdb::Map inventaire,
                                        docdb::Array lignes, InventaireSave save = {});
QCoro::Task<void> applyInventaireDeltas(StockSources sources, Boutique shop, EmplacementStock emplacement,
                                        docdb::Map inventaire, docdb::Array lignes);
// The corrections of inventory lines at the location queued into the caller's batch (factor -1:
// their reversal), by the same rules and the same 450-product limit; never commits.
QCoro::Task<void> queueInventaireDeltas(LedgerBatch& ledger, QString boutiqueId, EmplacementStock emplacement,
                                        docdb::Array lignes, qint64 factor, WriteGuardService& guard);

}  // namespace EntrepotStockService
