/*
 * Turns a sale, new or edited, into stock changes in the caller's batch. saleStockDeltas compares
 * what the order takes now with what it took before, exits of products that track expiry are drawn
 * from their lots, and one call to queueIncrements then moves all the products together.
 */
#include "ledger/sale_stock.h"

#include "catalogue/produit.h"
#include "ledger/lot_stock.h"

#include <exception>

namespace StockWrite {

namespace {
// A product that cannot be parsed counts as untracked, so its line is left out of the takes
// instead of stopping the sale.
bool tracksStock(const Panier& line) {
    try {
        return Produit::fromJson(line.produit.value(QStringLiteral("id")).toString(), line.produit).suivreStock;
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

QuantiteMap soldNowFromLines(const QList<Panier>& grouped) {
    QuantiteMap takes;
    for (const Panier& line : grouped)
        if (line.quantite > 0 && tracksStock(line)) addQuantite(takes, line.produit.value(QStringLiteral("id")).toString(), line.quantite);
    return takes;
}

QCoro::Task<void> queueSaleStock(docdb::WriteBatch& batch, QString boutiqueId, bool shopTracksExpiry,
                                 QList<Panier> lines, QuantiteMap soldNow, QuantiteMap appliedBefore,
                                 docdb::Database db, WriteGuardService& guard) {
    std::vector<StockDelta> deltas;
    for (const auto& [pid, delta] : saleStockDeltas(soldNow, appliedBefore)) {
        StockDelta d{pid, delta, std::nullopt, true};
        // A delta is what was taken before less what is taken now: going from 5 to 8 gives -3 and
        // draws 3 from the lots. Going from 5 to 2 gives +3, which returns to the product's stock
        // without touching its lots.
        if (delta < 0 && shopTracksExpiry) {
            for (const Panier& line : lines) {
                if (line.produit.value(QStringLiteral("id")).toString() != pid) continue;
                const Produit p = Produit::fromJson(pid, line.produit);
                if (p.suivreStock && p.suivrePeremption) {
                    QCoro::Task<LotProduit::Consommation> consume = LotProduit::consumeFefo(batch, boutiqueId, pid, -delta, db, guard);
                    const LotProduit::Consommation c = co_await consume;
                    d.extraFields = LotProduit::prochainePeremptionField(c);
                }
                // The first line of the product decides. Going on to another would draw the same
                // exit from the lots twice.
                break;
            }
        }
        deltas.push_back(std::move(d));
    }
    QCoro::Task<void> stock = queueIncrements(batch, deltas, db, guard);
    co_await stock;
}

}  // namespace StockWrite
