#pragma once

#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace docdb {
class Database;
}
namespace platform {
class KeyValueStore;
}
class WriteGuardService;

// One line of a cart: a product as stored, a number of sale units of one sale unit
// ("conditionnement") and, in a restaurant, the course it is served with.
class Panier {
public:
    // A stored line without a product map, or whose quantity is not an integer.
    class TypeError : public std::invalid_argument {
    public:
        using std::invalid_argument::invalid_argument;
    };

    QString id;
    docdb::Map produit;
    qint64 quantite = 0;
    int course = 1;
    docdb::Map conditionnement;

    // id absent: a new random UUID. A missing "conditionnement" is the product's first sale
    // unit, else the single unit at the product's price. Throws TypeError as above.
    static Panier fromJson(const std::optional<QString>& id, const docdb::Map& map);
    docdb::Map toJson() const;

    // The sale unit of a product sold by the piece.
    static docdb::Map defaultConditionnement(const docdb::Map& produit);

    // Base units in one sale unit: "total_unite", else "quantite"; a number's whole part, at
    // least 1; a text parsed as a whole number; 1 when absent or unreadable. Every stock
    // change counted from sale units goes through it.
    static qint64 unitesParConditionnement(const docdb::Map& conditionnement);

    // One line per product, in order of first appearance, built from that product's first
    // line (id, product, sale unit, course) with quantite = the summed base units. The sale
    // unit no longer matches the quantity: callers move that many base units of stock.
    static QList<Panier> groupQuantiteByProduit(const QList<Panier>& lines);

    // Removes the signed-in user's cart from the local store; nothing without a signed-in user.
    static QCoro::Task<void> empty(platform::KeyValueStore& store);
    // Offline-safe delete of paniers/<id>; returns at once.
    QCoro::Task<void> remove(docdb::Database db, WriteGuardService& guard) const;
};
