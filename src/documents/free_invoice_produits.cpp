#include "documents/free_invoice_produits.h"

#include "docdb/database.h"
#include "foundation/offline_safe.h"

namespace FreeInvoiceProduits {

QCoro::Task<std::vector<docdb::Map>> load(docdb::Database db, QString boutiqueId) {
    const docdb::Query query = db.collection(QStringLiteral("produits")).whereEqualTo(
        QStringLiteral("categorie.boutique.id"), boutiqueId);
    QCoro::Task<docdb::QuerySnapshot> read = getQueryOfflineSafe(query);
    const docdb::QuerySnapshot snap = co_await read;
    std::vector<docdb::Map> out;
    for (const docdb::DocumentSnapshot& d : snap.docs()) {
        docdb::Map m = d.data();
        m.insert(QStringLiteral("id"), d.id());
        out.push_back(std::move(m));
    }
    co_return out;
}

std::vector<docdb::Map> filter(const std::vector<docdb::Map>& products, const QString& search) {
    const QString s = search.toLower();
    if (s.isEmpty()) return products;
    std::vector<docdb::Map> out;
    for (const docdb::Map& p : products) {
        const docdb::Value code = p.value(QStringLiteral("code"));
        if (p.value(QStringLiteral("nom")).toString().toLower().contains(s) ||
            (code.isString() && code.toString().toLower().contains(s)))
            out.push_back(p);
    }
    return out;
}

}  // namespace FreeInvoiceProduits
