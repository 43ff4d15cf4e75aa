/*
 * Reads one customer's sales from a shop and reduces them to totals and rankings. load runs the
 * query through the offline-safe read, drops the currency-archived records and turns the rest into
 * Commande values; figures then walks those orders and their lines once. The small helpers read
 * product fields leniently, so a missing name, category or price still gives a figure, while a
 * line that is not a map stops the whole computation. Nothing is kept between calls.
 */
#include "customers/client_orders.h"

#include "catalogue/categorie_keys.h"
#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/commande_keys.h"

#include <algorithm>
#include <cmath>

namespace K = CommandeKeys;
using docdb::Map;
using docdb::Value;

namespace ClientOrders {

docdb::Query query(const docdb::Database& db, const QString& shopId, const QString& clientId) {
    // On the shop's sales by date, newest first, the customer and the trash flag probed.
    return db.collection(K::collection)
        .whereEqualTo(K::clientId, clientId)
        .whereEqualTo(K::boutiqueId, shopId)
        .whereEqualTo(K::proFormat, false)
        .whereEqualTo(K::trashed, false)
        .orderBy(K::dateCommande, true);
}

// The database handle and the ids are taken by value so that the coroutine owns them across its
// suspension. The guard and the clock are references and must outlive the read: the clock is used
// after it.
QCoro::Task<std::vector<Commande>> load(docdb::Database db, WriteGuardService& guard, const platform::Clock& clock,
                                        QString shopId, QString clientId) {
    QCoro::Task<docdb::QuerySnapshot> reading = getQueryOfflineSafe(guard, query(db, shopId, clientId));
    const docdb::QuerySnapshot snap = co_await reading;
    std::vector<Commande> out;
    for (const docdb::DocumentSnapshot& d : snap.docs()) {
        // Tested on the raw data, before parsing, so an archived order never has to be a readable
        // one.
        if (Commande::isCurrencyArchived(d.data())) continue;
        out.push_back(Commande::fromJson(d.id(), d.data(), clock));
    }
    co_return out;
}

namespace {
// A linear search keeps the entries in the order they were first met, which rank relies on for
// ties. Names are compared exactly: two products of the same name share one entry, so 2 and then 3
// units give 5.
void add(std::vector<Ranked>& ranking, const QString& name, qint64 value) {
    auto it = std::find_if(ranking.begin(), ranking.end(), [&name](const Ranked& r) { return r.name == name; });
    if (it == ranking.end())
        ranking.push_back(Ranked{name, value});
    else
        it->value += value;
}

void rank(std::vector<Ranked>& ranking) {
    std::stable_sort(ranking.begin(), ranking.end(), [](const Ranked& a, const Ranked& b) { return a.value > b.value; });
}

// An empty string is still text and is returned as it is; only a value of another type, or none,
// takes the fallback.
QString textOr(const Value& v, const QString& fallback) {
    const std::optional<QString> t = v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    return t ? *t : fallback;
}

// A quantity truncated to whole units; absent, one.
qint64 units(const Value& q) {
    if (q.isNull()) return 1;
    if (q.isInt()) return q.toInt();
    // Truncated toward zero: 2.9 counts as 2 units, and 0.5 as none.
    if (q.isDouble()) return qint64(std::trunc(q.toDouble()));
    return Commande::parseMoneyField(q);
}

double price(const Value& v) {
    if (v.isInt()) return double(v.toInt());
    if (v.isDouble()) return v.toDouble();
    return 0;
}
}  // namespace

Figures figures(const std::vector<Commande>& orders) {
    Figures f;
    f.count = int(orders.size());
    // These labels are also grouping keys: all the nameless products of a customer add up under
    // one entry.
    const QString unknown = AppTranslations::tr(QStringLiteral("unknown_product"));
    const QString uncategorized = AppTranslations::tr(QStringLiteral("uncategorized"));
    std::vector<std::pair<QString, double>> categoryValues;
    for (const Commande& c : orders) {
        f.totalPurchases += c.calculateTotalTTC();
        f.totalPayments += c.montantPayer;
        f.remainingCredit += c.credit;
        for (const Value& l : c.lignes) {
            if (!l.isMap()) throw records::RecordError(QStringLiteral("data_loading_error"), K::lignes);
            const Map line = l.toMap();
            const Value p = line.value(K::produit);
            // A product that is not a map is read as an empty one, so its line still counts its
            // units, under the unknown name and at price 0.
            const Map product = p.isMap() ? p.toMap() : Map{};
            const qint64 n = units(line.value(K::quantite));
            add(f.products, textOr(product.value(ProduitKeys::nom), unknown), n);
            const Value cat = product.value(ProduitKeys::categorie);
            const QString category = cat.isMap() ? textOr(cat.toMap().value(CategorieKeys::nom), uncategorized) : uncategorized;
            // Kept as a real until the end: two lines worth 0.4 in one category give 0.8 and round
            // to 1, where rounding each line would give 0.
            const double value = price(product.value(ProduitKeys::prixVente)) * double(n);
            auto it = std::find_if(categoryValues.begin(), categoryValues.end(), [&](const auto& e) { return e.first == category; });
            if (it == categoryValues.end())
                categoryValues.emplace_back(category, value);
            else
                it->second += value;
        }
    }
    // Summed as reals, as the prices are, and rounded once.
    for (const auto& [name, value] : categoryValues) f.categories.push_back(Ranked{name, qint64(std::llround(value))});
    rank(f.products);
    rank(f.categories);
    return f;
}

}  // namespace ClientOrders
