#pragma once

#include "bench_sync.h"

#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <vector>

// Data shared by both sides of the benchmark, so that each measures the same rows.
namespace bench {

constexpr int kShops = 50;
constexpr int kProducts = 100000;
constexpr int kSaleLines = 5;

QString shopId(int i);
// Lower-case, accent-free prefixes of the whole name, then of each of its words.
QStringList searchTerms(const QString& name);

struct Produit {
    QString id;
    QString nom;
    QStringList terms;
    int shop = 0;
    int stock = 0;
    qint64 prixVente = 0;
    qint64 prixAchat = 0;
    QString categorie;
    QString codeBarre;
};

// The same products for the same seed.
std::vector<Produit> makeProducts(int count, unsigned seed);
docdb::Map toDocument(const Produit& p);

// A sale-sized order of about 60 fields with one line per product id, in a shop on a day
// (yyyymmdd), with its total.
docdb::Map saleOrder(const QString& id, const std::vector<QString>& productIds, int shop = 0,
                     int dateOnly = 20261215, qint64 total = 25000);

// The columns of the hand-written order table: the order's id, its shop, cashier and
// customer (id and name each), day, total, then its "champ_" fields in order.
QStringList orderColumns(const docdb::Map& order);

// A folder for the process's database files, removed at exit.
QString workDir();


}  // namespace bench
