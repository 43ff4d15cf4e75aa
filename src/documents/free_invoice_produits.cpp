/*
 * Reads a shop's products for the picker and narrows them in memory. load queries the database;
 * filter works on a list already loaded and reads nothing itself.
 */
#include "documents/free_invoice_produits.h"

#include "catalogue/produit_keys.h"
#include "docdb/database.h"
#include "foundation/offline_safe.h"

namespace FreeInvoiceProduits {

QCoro::Task<std::vector<docdb::Map>> load(docdb::Database db, WriteGuardService& guard, QString boutiqueId) {
    const docdb::Query query = db.collection(ProduitKeys::collection).whereEqualTo(
        ProduitKeys::categorieBoutiqueId, boutiqueId);
    QCoro::Task<docdb::QuerySnapshot> read = getQueryOfflineSafe(guard, query);
    const docdb::QuerySnapshot snap = co_await read;
    std::vector<docdb::Map> out;
    for (const docdb::DocumentSnapshot& d : snap.docs()) {
        docdb::Map m = d.data();
        // The document's id comes from the snapshot, so it is put into the map, which is all the
        // caller receives.
        m.insert(ProduitKeys::id, d.id());
        out.push_back(std::move(m));
    }
    co_return out;
}

std::vector<docdb::Map> filter(const std::vector<docdb::Map>& products, const QString& search) {
    // The search is lower-cased but not trimmed: "pen " with its space does not find "Pen". A code
    // that is not text is passed over, and the product is then matched by its name alone.
    const QString s = search.toLower();
    if (s.isEmpty()) return products;
    std::vector<docdb::Map> out;
    for (const docdb::Map& p : products) {
        const docdb::Value code = p.value(QStringLiteral("code"));
        if (p.value(ProduitKeys::nom).toString().toLower().contains(s) ||
            (code.isString() && code.toString().toLower().contains(s)))
            out.push_back(p);
    }
    return out;
}

}  // namespace FreeInvoiceProduits
