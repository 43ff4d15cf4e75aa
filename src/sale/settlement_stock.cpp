#include "sale/settlement_stock.h"

#include "orders/commande.h"
#include "orders/commande_keys.h"
#include "orders/panier.h"
#include "ledger/sale_stock.h"
#include "ledger/stock_applied_keys.h"

namespace K = CommandeKeys;
namespace S = StockAppliedKeys;
using docdb::Map;
using docdb::Value;

namespace SettlementStock {

namespace {
bool isTrue(const Map& m, const QString& key) {
    const Value v = m.value(key);
    return v.isBool() && v.toBool();
}

QList<Panier> groupedLines(const Map& order) {
    QList<Panier> lines;
    for (const Value& v : order.value(K::lignes).toArray()) {
        if (!v.isMap()) continue;
        const Value id = v.toMap().value(K::id);
        try {
            lines.append(Panier::fromJson(id.isString() ? std::optional<QString>(id.toString()) : std::nullopt, v.toMap()));
        } catch (const Panier::TypeError&) {
            // A line the till could not have sold takes nothing, as at the till.
        }
    }
    return Panier::groupQuantiteByProduit(lines);
}

// The order's own shop holds its lots; the screen's record is the fresher one when it is that shop.
Boutique stockShop(const Map& order, Boutique screen) {
    const Value copy = order.value(K::boutique);
    if (!copy.isMap()) return screen;
    const QString id = copy.toMap().value(K::id).toString();
    if (id.isEmpty() || id == screen.id) return screen;
    return Boutique::fromJson(id, copy.toMap());
}
}  // namespace

bool settlesUntakenOrder(const Map& before, const Map& after) {
    if (!isTrue(before, K::restaurant) || isTrue(before, K::trashed)) return false;
    if (isTrue(after, K::proFormat) || Commande::parseMoneyField(after.value(K::credit)) > 0) return false;
    // Marks of a stock already taken, or an order of an older writer without marks that moved it.
    return !StockWrite::alreadyApplied(before) && StockWrite::soldQtysFromCommandeData(before).empty();
}

QCoro::Task<std::optional<Map>> queue(LedgerBatch& ledger, Map before, Map after, Boutique shop, docdb::Database db,
                                      WriteGuardService& guard) {
    if (!settlesUntakenOrder(before, after)) co_return std::nullopt;
    const Boutique owner = stockShop(before, std::move(shop));
    const QList<Panier> lines = groupedLines(before);
    const QuantiteMap takes = StockWrite::soldNowFromLines(lines);
    QCoro::Task<void> stock = ledger.addSaleStock(owner.id, owner.suivrePeremption, lines, takes, {}, guard);
    co_await stock;
    co_return Map{{K::affecterStock, true},
                  {S::applied, !takes.empty()},
                  {S::qtys, quantitesToMap(takes)},
                  {S::at, docdb::FieldValue::serverTimestamp()}};
}

}  // namespace SettlementStock
