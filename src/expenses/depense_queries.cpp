/*
 * Turns the screen's period and filters into database queries on the movements, and into the test
 * the device runs on what they deliver. Both query methods go through build, which leaves out the
 * conditions it can't put beside a search; paginate then adds the date order and its bounds. A
 * category or product left out this way is picked up by localTest, so a caller pairs the query
 * with the test made from the same filters.
 */
#include "expenses/depense.h"

#include "expenses/depense_keys.h"
#include "foundation/dates.h"

namespace DK = DepenseKeys;
using docdb::Map;
using docdb::Value;

namespace {

// Names the filters beside which the cashier condition is dropped: get drops it beside a search or
// a product, paginate beside a search only.
enum class Cashier { unlessSearchOrProduct, unlessSearch };

Value idItem(const QString& id) { return Value(Map{{DK::id, id}}); }

// The one membership the database can test beside a search is the search's own: a category
// or product is then the device's to test.
bool membershipOnDevice(const DepenseFilters& f) {
    return !f.search.isEmpty() && (!f.categorie.isEmpty() || !f.produit.isEmpty());
}

docdb::Query build(const docdb::Database& db, const QString& shopId, const std::pair<QDate, QDate>& range,
                   const DepenseFilters& f, Cashier cashier) {
    docdb::Query q = db.collection(DK::collection).whereEqualTo(DK::boutiqueId, shopId);
    if (!f.search.isEmpty()) q = q.whereArrayContains(DK::searchTerme, f.search.toLower());
    // Both ends are included, so a period of one day uses the same key twice.
    q = q.whereGreaterThanOrEqualTo(DK::dateOnly, Dates::dayKey(range.first))
            .whereLessThanOrEqualTo(DK::dateOnly, Dates::dayKey(range.second));
    const bool cashierAsked = !f.caissier.isEmpty() && f.search.isEmpty() &&
                              (cashier == Cashier::unlessSearch || f.produit.isEmpty());
    if (cashierAsked) q = q.whereEqualTo(DK::caissierId, f.caissier);
    if (!f.type.isEmpty()) q = q.whereEqualTo(DK::typeMouvementCashId, f.type);
    if (!membershipOnDevice(f)) {
        if (!f.categorie.isEmpty()) q = q.whereArrayContains(DK::categories, idItem(f.categorie));
        else if (!f.produit.isEmpty()) q = q.whereArrayContains(DK::produits, idItem(f.produit));
    }
    // A cash entry is recognised by its null type, so money in asks for null and money out for the
    // rest. An empty choice adds no condition.
    if (f.transactionType == DK::TransactionTypes::entree) q = q.whereEqualTo(DK::typeMouvementCash, Value());
    else if (f.transactionType == DK::TransactionTypes::sortie) q = q.whereNotEqualTo(DK::typeMouvementCash, Value());
    return q;
}

// A missing list holds nothing, and elements that aren't maps are passed over.
bool holds(const std::optional<docdb::Array>& items, const QString& id) {
    if (!items) return false;
    for (const Value& item : *items)
        if (item.isMap() && item.toMap().value(DK::id) == Value(id)) return true;
    return false;
}

}  // namespace

docdb::Query Depense::get(const docdb::Database& db, const QString& shopId, const std::pair<QDate, QDate>& range,
                          const DepenseFilters& filters) {
    return build(db, shopId, range, filters, Cashier::unlessSearchOrProduct);
}

// Ordered by "date_depense", whose bounds are the period's days too: the scan of the list's
// index starts at the period's end instead of walking every newer entry. An edit keeps the
// day, so the time and "date_only" always name the same day.
docdb::Query Depense::paginate(const docdb::Database& db, const QString& shopId, const std::pair<QDate, QDate>& range,
                               const DepenseFilters& filters) {
    // The upper bound is the start of the day after the period and is excluded: for a period
    // ending on the 31st, 23:59:59 that day is in and 00:00 on the 1st is out.
    return build(db, shopId, range, filters, Cashier::unlessSearch)
        .whereGreaterThanOrEqualTo(DK::dateDepense, Value(range.first.startOfDay()))
        .whereLessThan(DK::dateDepense, Value(range.second.addDays(1).startOfDay()))
        .orderBy(DK::dateDepense, true);
}

bool Depense::holdsCategorie(const QString& categorieId) const { return holds(categories, categorieId); }

bool Depense::holdsProduit(const QString& produitId) const { return holds(produits, produitId); }

std::function<bool(const docdb::DocumentSnapshot&)> Depense::localTest(const DepenseFilters& filters) {
    // The values are copied into the returned function, which may outlive the filters it was made
    // from.
    const bool onDevice = membershipOnDevice(filters);
    const QString categorie = filters.categorie;
    const QString produit = filters.produit;
    return [onDevice, categorie, produit](const docdb::DocumentSnapshot& doc) {
        const std::optional<Depense> d = tryFromJson(doc.id(), doc.data());
        if (!d) return false;
        if (!onDevice) return true;
        // With both set, only the category is tested here; the product is left to
        // DepenseRows::holdsCategoryAndProduct.
        return categorie.isEmpty() ? d->holdsProduit(produit) : d->holdsCategorie(categorie);
    };
}
