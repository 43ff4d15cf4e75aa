#pragma once

#include "docdb/value.h"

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

}  // namespace orders_fixture
