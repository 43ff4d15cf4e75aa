#include "orders/panier.h"

#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "orders/local_panier.h"
#include "platform/key_value_store.h"

#include <QUuid>

#include <algorithm>
#include <map>

namespace {
const QString kId = QStringLiteral("id");
const QString kProduit = QStringLiteral("produit");
const QString kQuantite = QStringLiteral("quantite");
const QString kCourse = QStringLiteral("course");
const QString kConditionnement = QStringLiteral("conditionnement");
const QString kConditionnements = QStringLiteral("conditionnements");
}  // namespace

docdb::Map Panier::defaultConditionnement(const docdb::Map& produit) {
    const docdb::Value prix = produit.value(QStringLiteral("prix_vente"));
    return docdb::Map{{QStringLiteral("nom"), QStringLiteral("Unité")},
                      {QStringLiteral("quantite"), 1},
                      {QStringLiteral("total_unite"), 1},
                      {QStringLiteral("prix_vente"), prix.isNull() ? docdb::Value(0) : prix},
                      {QStringLiteral("unite_base"), docdb::Value()}};
}

Panier Panier::fromJson(const std::optional<QString>& id, const docdb::Map& map) {
    const docdb::Value produit = map.value(kProduit);
    if (!produit.isMap()) throw TypeError("cart line: \"produit\" is not a map");
    const docdb::Value quantite = map.value(kQuantite);
    if (!quantite.isInt()) throw TypeError("cart line: \"quantite\" is not an integer");

    Panier line;
    line.id = id ? *id : QUuid::createUuid().toString(QUuid::WithoutBraces);
    line.produit = produit.toMap();
    line.quantite = quantite.toInt();
    const docdb::Value course = map.value(kCourse);
    line.course = course.isNumber() ? int(course.toInt()) : 1;
    const docdb::Value cond = map.value(kConditionnement);
    if (cond.isMap()) {
        line.conditionnement = cond.toMap();
    } else {
        const docdb::Value units = line.produit.value(kConditionnements);
        if (units.isArray() && !units.toArray().empty() && units.toArray().front().isMap())
            line.conditionnement = units.toArray().front().toMap();
        else
            line.conditionnement = defaultConditionnement(line.produit);
    }
    return line;
}

docdb::Map Panier::toJson() const {
    return docdb::Map{{kId, id}, {kProduit, produit}, {kQuantite, quantite}, {kConditionnement, conditionnement},
                      {kCourse, course}};
}

qint64 Panier::unitesParConditionnement(const docdb::Map& conditionnement) {
    docdb::Value v = conditionnement.value(QStringLiteral("total_unite"));
    if (v.isNull()) v = conditionnement.value(kQuantite);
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
    std::map<QString, qsizetype> position;
    for (const Panier& line : lines) {
        const QString key = line.produit.value(kId).toString();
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

QCoro::Task<void> Panier::empty() {
    const QString userId = LocalPanier::currentUserId();
    if (!userId.isEmpty()) platform::KeyValueStore::instance().remove(LocalKeys::panier(userId));
    co_return;
}

QCoro::Task<void> Panier::remove() const {
    guardedDelete(docdb::Database::instance().collection(QStringLiteral("paniers")).doc(id));
    co_return;
}
