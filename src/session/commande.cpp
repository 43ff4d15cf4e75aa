/*
 * Turns a stored order map into typed lines, client, amounts and date, and sends patches back to
 * the order's document. Reading replaces a value of the wrong kind with a default instead of
 * failing, and the two name getters work on the maps that reading kept. Writing goes to the
 * database only: the object in memory keeps the values it was read with.
 */
#include "session/commande.h"

#include "clock/clock.h"
#include "docdb/database.h"
#include "foundation/offline_safe.h"

#include <cmath>
#include <limits>

namespace K = CommandeKeys;

qint64 commandeAmount(const docdb::Value& v) {
    double d = 0;
    if (v.isInt()) return v.toInt();
    if (v.isDouble()) {
        d = v.toDouble();
    } else if (v.isString()) {
        bool ok = false;
        // A decimal comma is accepted: " 12,5 " becomes 12.5 and is rounded to 13 below, while
        // "1.234,5" ends up with two points, does not parse and gives 0.
        d = v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok) return 0;
    }
    // Rounding a value beyond the integer's range has no defined result, so NaN, infinities and
    // magnitudes above 9.0e15 read 0. Stored integers have returned earlier and skip this limit.
    if (!std::isfinite(d) || std::fabs(d) > 9.0e15) return 0;
    return qint64(std::llround(d));
}

Commande Commande::fromJson(const QString& id, const docdb::Map& map) {
    Commande c;
    c.id = id;
    c.stored = map;
    const docdb::Value lignes = map.value(K::lignes);
    if (lignes.isArray())
        for (const docdb::Value& l : lignes.toArray())
            if (l.isMap()) c.lignes.push_back(l);
    const docdb::Value client = map.value(K::client);
    if (client.isMap()) c.client = client.toMap();
    c.montantTotal = commandeAmount(map.value(K::montantTotal));
    c.montantPayer = commandeAmount(map.value(K::montantPayer));
    c.reduction = commandeAmount(map.value(K::reduction));
    c.credit = commandeAmount(map.value(K::credit));
    const docdb::Value date = map.value(K::dateCommande);
    if (date.isTimestamp()) c.dateCommande = date.toDateTime();
    else if (date.isString()) c.dateCommande = QDateTime::fromString(date.toString(), Qt::ISODateWithMs);
    // Also reached when the value is of another kind or its text does not parse, so reading such a
    // map twice can give two different dates.
    if (!c.dateCommande.isValid()) c.dateCommande = platform::clock().now();
    const docdb::Value pro = map.value(K::proFormat);
    c.proFormat = pro.isBool() && pro.toBool();
    return c;
}

QStringList Commande::productNames() const {
    QStringList names;
    for (const docdb::Value& l : lignes) {
        const docdb::Value produit = l.toMap().value(K::produit);
        if (!produit.isMap()) continue;
        const docdb::Value nom = produit.toMap().value(K::nom);
        if (nom.isString()) names << nom.toString();
    }
    return names;
}

QString Commande::clientName() const {
    if (!client) return {};
    const docdb::Value nom = client->value(K::nom);
    return nom.isString() ? nom.toString() : QString();
}

QCoro::Task<void> Commande::update(docdb::Map patch) const {
    guardedUpdate(docdb::Database::instance().collection(K::collection).doc(id), patch);
    co_return;
}
