/*
 * Counts what an order sold and took back of one product, and works out the lines a further return
 * leaves. Lines are loosely typed values, so they are read through quantite and produitId, which
 * turn unusable input into 0 or an empty text instead of failing. One private test then picks the
 * lines that count, so the totals, the rewritten lines and the first line found agree on the same
 * set.
 */
#include "orders/retour_lignes.h"

#include "foundation/record_fields.h"
#include "orders/commande_keys.h"

#include <algorithm>
#include <vector>

namespace CK = CommandeKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace RetourLignes {

qint64 quantite(const Value& v) {
    if (v.isInt()) return v.toInt();
    if (!v.isString()) return 0;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok, 10);
    return ok ? n : 0;
}

QString produitId(const Value& ligne) {
    if (!ligne.isMap()) return QString();
    const Value produit = ligne.toMap().value(CK::produit);
    if (!produit.isMap()) return QString();
    return records::textForm(produit.toMap().value(CK::id)).value_or(QString());
}

namespace {
bool retourLigneOf(const Value& ligne, const QString& id) {
    // An empty id matches nothing; otherwise it would pair with lines that have no readable
    // product. A match also proves that the line is a map, which the callers' toMap relies on.
    return !id.isEmpty() && produitId(ligne) == id && quantite(ligne.toMap().value(CK::quantite)) >= 1;
}
}  // namespace

Quantites compter(const Array& lignes, const QString& id) {
    Quantites q;
    for (const Value& l : lignes) {
        if (!retourLigneOf(l, id)) continue;
        q.vendue += quantite(l.toMap().value(CK::quantite));
        q.retournee += quantite(l.toMap().value(CK::quantiteRetournee));
    }
    return q;
}

Array apresRetour(const Array& lignes, const QString& id, qint64 qty) {
    Array out = lignes;
    std::vector<size_t> ofProduct;
    for (size_t i = 0; i < out.size(); ++i)
        if (retourLigneOf(out[i], id)) ofProduct.push_back(i);
    if (ofProduct.empty() || qty <= 0) return out;
    qint64 left = qty;
    std::vector<qint64> added(ofProduct.size(), 0);
    // With lines sold 3 returned 1 and sold 2 returned 0, a quantity of 5 adds 2 and 2, then the
    // last line takes the remaining 1: both end at 3.
    for (size_t k = 0; k < ofProduct.size() && left > 0; ++k) {
        const Map l = out[ofProduct[k]].toMap();
        const qint64 room = std::max<qint64>(0, quantite(l.value(CK::quantite)) - quantite(l.value(CK::quantiteRetournee)));
        added[k] = std::min(room, left);
        left -= added[k];
    }
    // The counters already said less than the returns' documents: the rest still counts.
    added.back() += left;
    for (size_t k = 0; k < ofProduct.size(); ++k) {
        if (added[k] == 0) continue;
        Map l = out[ofProduct[k]].toMap();
        l.insert(CK::quantiteRetournee, quantite(l.value(CK::quantiteRetournee)) + added[k]);
        out[ofProduct[k]] = Value(l);
    }
    return out;
}

Map premiereLigne(const Array& lignes, const QString& id) {
    for (const Value& l : lignes)
        if (retourLigneOf(l, id)) return l.toMap();
    return Map();
}

}  // namespace RetourLignes
