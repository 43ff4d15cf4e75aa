/*
 * Rebuilds, for each product, the list of sales that drew on its stock, from the orders of a
 * snapshot. It uses the same order filter and value readers as the sales figures, so both reports
 * cover the same orders. compute collects one entry per order line under the product's id, then
 * sorts the entries by date and the products by name. The stock figures come from the product data
 * held in the line and are not recalculated from one sale to the next.
 */
#include "reports/stock_history_service.h"

#include "catalogue/produit_keys.h"
#include "foundation/dates.h"
#include "orders/commande_keys.h"
#include "orders/panier.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace StockHistoryService {

namespace {
namespace K = CommandeKeys;
using docdb::Map;
using docdb::Value;


QString text(const Value& v) { return SalesStatisticsService::scalarText(v); }
qint64 whole(const Value& v) { return SalesStatisticsService::wholeNumber(v).value_or(0); }
}  // namespace

std::optional<QDateTime> parseCommandeDate(const Value& value) {
    if (value.isNull()) return std::nullopt;
    if (value.isTimestamp()) return value.toDateTime().toLocalTime();
    try {
        // A value that is neither a timestamp nor a text is tried through its debug text. If that
        // is no ISO date either, the entry is kept without a date.
        return Dates::parseIsoDateTime(value.isString() ? value.toString() : value.debugString());
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

StockHistoryResult compute(const SalesStatisticsService::Snapshot& orders, bool includeOpenRestaurantOrders) {
    std::vector<StockProduitHistory> produits;
    // Maps a product id to its position in produits. The positions hold only while products are
    // appended, so the sort by name has to wait until the loop is over.
    std::map<QString, size_t> at;
    for (const Map* op : SalesStatisticsService::visibleOrders(orders, includeOpenRestaurantOrders)) {
        const Map& o = *op;
        const Value lignes = o.value(K::lignes);
        if (!lignes.isArray()) continue;
        const Value numeroV = o.value(K::numeroCommande);
        const QString numero = numeroV.isNull() ? SalesStatisticsService::notAvailable : text(numeroV);
        const std::optional<QDateTime> date = parseCommandeDate(o.value(K::dateCommande));
        for (const Value& lv : lignes.toArray()) {
            if (!lv.isMap()) continue;
            const Map& line = lv.toMap();
            const Value pv = line.value(K::produit);
            if (!pv.isMap()) continue;
            const Map& produit = pv.toMap();
            const Value id = produit.value(ProduitKeys::id);
            // Without an id the line cannot be assigned to a product and is skipped.
            if (id.isNull()) continue;
            // The id is compared as text, so 7 and "7" are the same product. Two products that
            // share a name but not an id stay apart.
            const QString key = text(id);
            auto it = at.find(key);
            if (it == at.end()) {
                const Value nom = produit.value(ProduitKeys::nom);
                const Value cat = produit.value(ProduitKeys::categorie);
                const Value catNom = cat.isMap() ? cat.toMap().value(K::nom) : Value();
                it = at.emplace(key, produits.size()).first;
                // Name and category are taken from the first line met for this id; later lines
                // only add entries.
                produits.push_back({nom.isNull() ? SalesStatisticsService::unknownName : text(nom), catNom.isNull() ? QString() : text(catNom), {}});
            }
            // Stock is kept in base units: a sale of 2 cartons of 12 takes 24.
            const Value cv = line.value(K::conditionnement);
            // A line without packaging data is counted in single units.
            const qint64 unites = cv.isMap() ? Panier::unitesParConditionnement(cv.toMap()) : 1;
            const qint64 stock = whole(produit.value(ProduitKeys::stock));
            // An unreadable quantity is 0 here, which leaves the stock after the sale equal to the
            // stock before.
            const qint64 quantite = whole(line.value(K::quantite)) * unites;
            // With a stock of 100 and 2 cartons of 12, the entry reads 100, 24, 76. The result may
            // go below zero: a stock of 10 gives -14.
            produits[it->second].entries.push_back({date, numero, stock, double(quantite), double(stock - quantite)});
        }
    }
    for (auto& p : produits)
        std::stable_sort(p.entries.begin(), p.entries.end(), [](const StockHistoryEntry& a, const StockHistoryEntry& b) {
            // Newest first, with undated entries after the dated ones. Two undated entries compare
            // as equal, so the stable sort leaves them in the order they were met.
            if (a.date && b.date) return *a.date > *b.date;
            return a.date.has_value() && !b.date.has_value();
        });
    // Character-code order: upper-case names before lower-case ones, no accent folding.
    std::stable_sort(produits.begin(), produits.end(),
                     [](const StockProduitHistory& a, const StockProduitHistory& b) { return a.nom < b.nom; });
    return {std::move(produits)};
}

}  // namespace StockHistoryService
