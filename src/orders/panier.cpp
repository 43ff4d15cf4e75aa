/*
 * Converts cart lines between stored maps and Panier values, and turns sale units into base units
 * of stock. fromJson settles the sale unit once, when the line is read, so the later steps find
 * one on the line. groupQuantiteByProduit relies on that and on unitesParConditionnement to add up
 * a product sold in several units. The last two methods clear a cart from the local store and
 * delete a saved line from the database.
 */
#include "orders/panier.h"

#include "catalogue/conditionnement_keys.h"
#include "catalogue/produit_keys.h"
#include "foundation/offline_safe.h"
#include "orders/local_panier.h"
#include "orders/panier_keys.h"
#include "platform/key_value_store.h"

#include <QUuid>

#include <algorithm>
#include <map>

docdb::Map Panier::defaultConditionnement(const docdb::Map& produit) {
    const docdb::Value prix = produit.value(ProduitKeys::prixVente);
    // Both counts are 1, so unitesParConditionnement gives 1 for this unit; a null price becomes
    // 0, while the base unit is stored as an explicit null.
    return docdb::Map{{ConditionnementKeys::nom, ProduitDefaults::uniteNom},
                      {ConditionnementKeys::quantite, 1},
                      {ConditionnementKeys::totalUnite, 1},
                      {ConditionnementKeys::prixVente, prix.isNull() ? docdb::Value(0) : prix},
                      {ConditionnementKeys::uniteBase, docdb::Value()}};
}

Panier Panier::fromJson(const std::optional<QString>& id, const docdb::Map& map) {
    const docdb::Value produit = map.value(PanierKeys::produit);
    if (!produit.isMap()) throw TypeError("cart line: \"produit\" is not a map");
    const docdb::Value quantite = map.value(PanierKeys::quantite);
    if (!quantite.isInt()) throw TypeError("cart line: \"quantite\" is not an integer");

    Panier line;
    line.id = id ? *id : QUuid::createUuid().toString(QUuid::WithoutBraces);
    line.produit = produit.toMap();
    line.quantite = quantite.toInt();
    const docdb::Value course = map.value(PanierKeys::course);
    line.course = course.isNumber() ? int(course.toInt()) : 1;
    const docdb::Value cond = map.value(PanierKeys::conditionnement);
    if (cond.isMap()) {
        line.conditionnement = cond.toMap();
    } else {
        // Only the first sale unit is tried, and the emptiness test must stay ahead of front(),
        // which needs an element.
        const docdb::Value units = line.produit.value(ProduitKeys::conditionnements);
        if (units.isArray() && !units.toArray().empty() && units.toArray().front().isMap())
            line.conditionnement = units.toArray().front().toMap();
        else
            line.conditionnement = defaultConditionnement(line.produit);
    }
    return line;
}

// Writes the sale unit fromJson settled on, so a line read without one carries it once saved.
docdb::Map Panier::toJson() const {
    return docdb::Map{{PanierKeys::id, id}, {PanierKeys::produit, produit}, {PanierKeys::quantite, quantite}, {PanierKeys::conditionnement, conditionnement},
                      {PanierKeys::course, course}};
}

qint64 Panier::unitesParConditionnement(const docdb::Map& conditionnement) {
    // Only a null total_unite gives way to quantite: an unreadable text there ends at 1 without
    // quantite being tried.
    docdb::Value v = conditionnement.value(ConditionnementKeys::totalUnite);
    if (v.isNull()) v = conditionnement.value(ConditionnementKeys::quantite);
    if (v.isNumber()) return std::max<qint64>(1, v.toInt());
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok);
        if (ok) return n;
    }
    return 1;
}

QList<Panier> Panier::groupQuantiteByProduit(const QList<Panier>& lines) {
    QList<Panier> grouped;
    // Holds indexes into grouped rather than pointers, since append may move the elements.
    std::map<QString, qsizetype> position;
    for (const Panier& line : lines) {
        const QString key = line.produit.value(ProduitKeys::id).toString();
        // Two cartons of 12 and three single pieces of one product give 2 × 12 + 3 × 1 = 27.
        const qint64 units = unitesParConditionnement(line.conditionnement) * line.quantite;
        const auto found = position.find(key);
        if (found == position.end()) {
            position.emplace(key, grouped.size());
            Panier first = line;
            first.quantite = units;
            grouped.append(first);
        } else {
            grouped[found->second].quantite += units;
        }
    }
    return grouped;
}

QCoro::Task<void> Panier::empty(platform::KeyValueStore& store) {
    LocalPanier::vider(store, LocalPanier::currentUserId(store));
    co_return;
}

QCoro::Task<void> Panier::remove(docdb::Database db, WriteGuardService& guard) const {
    guardedDelete(guard, db.collection(PanierKeys::collection).doc(id));
    co_return;
}
