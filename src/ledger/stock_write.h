#pragma once

#include "docdb/database.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class WriteGuardService;

// One requested change of one product's shop-floor stock, in base units.
struct StockDelta {
    QString produitId;  // empty: ignored
    qint64 quantite = 0;
    std::optional<docdb::Map> extraFields;  // other fields of the product, written as given
    bool syncVitrine = false;               // apply the real change to the storefront copy too
};

// Product id to signed base units, in insertion order; an absent product counts 0.
using QuantiteMap = std::vector<std::pair<QString, qint64>>;
// The stored form: product id → units, in the same order.
docdb::Map quantitesToMap(const QuantiteMap& quantites);

// Queues stock changes into the caller's batch (a LedgerBatch's writes); never commits. The stock is read before the
// commit and written as an increment, so tills changing it at once add up instead of
// overwriting each other; the floor at 0 holds against the value read.
namespace StockWrite {

// db is the database the batch belongs to; the reads go through the offline-safe reader with guard.
QCoro::Task<void> queueIncrements(docdb::WriteBatch& batch, std::vector<StockDelta> deltas, docdb::Database db,
                                  WriteGuardService& guard);
QCoro::Task<void> queueMap(docdb::WriteBatch& batch, QuantiteMap quantites, docdb::Database db, WriteGuardService& guard);

// A whole number as it is, another number truncated, a text parsed as a whole number, else 0.
qint64 parseQty(const docdb::Value& value);
bool alreadyApplied(const std::optional<docdb::Map>& data);

// Base units per product: each line's "quantite" times the units of its "conditionnement".
QuantiteMap soldQtysFromLignes(const docdb::Array& lignes);
QuantiteMap soldQtysFromCommandeData(const docdb::Map& commande);
// Applied before minus sold now, per product, zeros left out.
QuantiteMap saleStockDeltas(const QuantiteMap& soldNow, const QuantiteMap& appliedBefore);

qint64 quantiteOf(const QuantiteMap& map, const QString& produitId);
// Adds amount to the product's entry, appending it when absent.
void addQuantite(QuantiteMap& map, const QString& produitId, qint64 amount);

}  // namespace StockWrite
