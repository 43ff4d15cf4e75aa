#include "orders/boutique_livreur.h"

#include <algorithm>

using docdb::Map;
using docdb::Value;

namespace {
QString text(const Map& m, const char* key) {
    const Value v = m.value(QString::fromLatin1(key));
    return v.isString() ? v.toString() : QString();
}
}  // namespace

BoutiqueLivreur BoutiqueLivreur::fromJson(const QString& id, const Map& map) {
    BoutiqueLivreur l;
    l.id = id;
    l.nom = text(map, "nom");
    l.telephone = text(map, "telephone");
    l.boutiqueId = text(map, "boutique_id");
    l.entrepriseId = text(map, "entreprise_id");
    const Value actif = map.value(QStringLiteral("actif"));
    l.actif = !(actif.isBool() && !actif.toBool());
    return l;
}

Map BoutiqueLivreur::toJson() const {
    return Map{{QStringLiteral("nom"), nom},
               {QStringLiteral("telephone"), telephone},
               {QStringLiteral("boutique_id"), boutiqueId},
               {QStringLiteral("entreprise_id"), entrepriseId},
               {QStringLiteral("actif"), actif}};
}

docdb::Query BoutiqueLivreur::paginate(const docdb::Database& db, const QString& boutiqueId) {
    return db.collection(collection)
        .whereEqualTo(QStringLiteral("boutique_id"), boutiqueId)
        .orderBy(QStringLiteral("nom"));
}

QCoro::Task<std::vector<BoutiqueLivreur>> BoutiqueLivreur::activeOf(docdb::Database db, QString boutiqueId) {
    // By the shop alone, then by name here: the same list as paginate() without its index.
    const docdb::QuerySnapshot snap =
        co_await db.collection(collection).whereEqualTo(QStringLiteral("boutique_id"), boutiqueId).get();
    std::vector<BoutiqueLivreur> out;
    for (const docdb::DocumentSnapshot& d : snap.docs()) {
        BoutiqueLivreur l = fromJson(d.id(), d.data());
        if (l.actif) out.push_back(std::move(l));
    }
    std::stable_sort(out.begin(), out.end(), [](const BoutiqueLivreur& a, const BoutiqueLivreur& b) {
        return QString::localeAwareCompare(a.nom, b.nom) < 0;
    });
    co_return out;
}
