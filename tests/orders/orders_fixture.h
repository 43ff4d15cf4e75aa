#pragma once

#include "docdb/value.h"
#include "foundation/dates.h"

#include <QDateTime>

// Small order maps the orders tests share.
namespace orders_fixture {

using docdb::Array;
using docdb::Map;
using docdb::Value;

inline Map shopCopy(const Map& extra = {}) {
    Map m{{"id", "b1"}, {"nom", "Chez Vuz"}, {"entreprise", Map{{"id", "e1"}, {"nom", "E1"}}}, {"devise", "GNF"}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return m;
}

inline Map line(const QString& productId, qint64 quantity, qint64 price, qint64 purchase) {
    const Map produit{{"id", productId}, {"nom", "P " + productId}, {"prix_vente", price}, {"prix_achat", purchase}};
    return Map{{"id", productId + "_u"}, {"produit", produit}, {"quantite", quantity},
               {"conditionnement", Map{{"nom", "Unité"}, {"total_unite", 1}, {"prix_vente", price}}}};
}

inline Map order(const Array& lignes, const Map& extra = {}) {
    Map m{{"numero_commande", "C-001"}, {"lignes", lignes}, {"boutique", shopCopy()}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return m;
}

// A stored order of one line at a time: its day from the time, a sale not in the trash unless
// extra says otherwise.
inline Map datedOrder(const QDateTime& at, const Map& extra = {}) {
    Map m = order({line("p1", 1, 1500, 1000)}, extra);
    m.insert("date_commande", Value(at));
    m.insert("date_only", Dates::dateTimeToInt(at));
    m.insert("pro_format", extra.value("pro_format", false));
    m.insert("trashed", extra.value("trashed", false));
    return m;
}

}  // namespace orders_fixture
