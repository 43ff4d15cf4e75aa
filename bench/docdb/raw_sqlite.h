#pragma once

#include "fixtures.h"

#include <QHash>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

// The hand-written relational equivalent of the documents: one row per product, one per
// search term, one per order with a column per field, its lines and the cash session's list.
// Same durability as the engine (WAL, synchronous=FULL).
class RawSqlite {
public:
    struct Row {
        QString id, nom, boutique, categorie, codeBarre;
        qint64 stock = 0, prixVente = 0, prixAchat = 0;
    };

    explicit RawSqlite(const QString& file);
    ~RawSqlite();

    void insertProducts(const std::vector<Produit>& products);
    // The sale: the order row and its lines, stock decrements, the order id added to the session.
    void commitSale(const docdb::Map& order, const std::vector<QString>& productIds, const QString& sessionId);
    std::vector<Row> searchInShop(const QString& shop, const QString& term, int limit);
    std::vector<Row> searchLowStockInShop(const QString& shop, const QString& term, int maxStock, int limit);

private:
    sqlite3_stmt* stmt(const QString& sql);
    void exec(const char* sql);
    std::vector<Row> rows(sqlite3_stmt* s);

    sqlite3* db_ = nullptr;
    QHash<QString, sqlite3_stmt*> cache_;
};

}  // namespace bench
