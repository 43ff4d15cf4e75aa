/*
 * Keeps products, their search terms and sales in plain SQLite tables and answers product searches
 * from them. The constructor creates the schema; later calls take a prepared statement from one
 * cache keyed by SQL text, bind values by position and run it. A statement stays alive between
 * calls, so step() and rows() reset it before the next use binds it again. Bind positions and
 * column numbers follow the CREATE TABLE order, so a change to a table has to be carried through
 * the inserts and rows().
 */
#include "raw_sqlite.h"

#include <sqlite3.h>

#include <stdexcept>

namespace bench {

namespace {
void bindText(sqlite3_stmt* s, int i, const QString& v) {
    const QByteArray u = v.toUtf8();
    // The byte array dies when this function returns, while the statement runs later;
    // SQLITE_TRANSIENT makes SQLite take its own copy during the call.
    sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// Maps a document value to a SQLite storage class. Booleans become 0 or 1 and timestamps their
// microseconds, both as integers; types without a case, such as maps and arrays, are stored as
// NULL.
void bindValue(sqlite3_stmt* s, int i, const docdb::Value& v) {
    switch (v.type()) {
    case docdb::Value::Type::Int: sqlite3_bind_int64(s, i, v.toInt()); break;
    case docdb::Value::Type::Bool: sqlite3_bind_int64(s, i, v.toBool() ? 1 : 0); break;
    case docdb::Value::Type::Double: sqlite3_bind_double(s, i, v.toDouble()); break;
    case docdb::Value::Type::Timestamp: sqlite3_bind_int64(s, i, v.toTimestamp().toMicros()); break;
    case docdb::Value::Type::String: bindText(s, i, v.toString()); break;
    default: sqlite3_bind_null(s, i); break;
    }
}

QString columnText(sqlite3_stmt* s, int c) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
}

// Runs a statement whose result rows are not wanted. The reset comes before the check, so the
// cached statement can be bound again even when this throws.
void step(sqlite3* db, sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}
}  // namespace

RawSqlite::RawSqlite(const QString& file) {
    if (sqlite3_open(file.toUtf8().constData(), &db_) != SQLITE_OK) throw std::runtime_error("open failed");
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    // sqlite3_exec runs the statements of this one string in turn. The two products indexes serve
    // the two searches: (boutique_id, id) gives a shop's products in id order, (boutique_id,
    // stock) a range of its stock.
    exec("CREATE TABLE IF NOT EXISTS products(id TEXT PRIMARY KEY, nom TEXT, boutique_id TEXT, categorie_id TEXT,"
         " stock INTEGER, suivre_stock INTEGER, prix_vente INTEGER, prix_achat INTEGER, code_barre TEXT,"
         " seuil_critique INTEGER, trashed INTEGER);"
         "CREATE INDEX IF NOT EXISTS products_shop_stock ON products(boutique_id, stock);"
         "CREATE INDEX IF NOT EXISTS products_shop_id ON products(boutique_id, id);"
         "CREATE TABLE IF NOT EXISTS product_terms(term TEXT, product_id TEXT, PRIMARY KEY(term, product_id))"
         " WITHOUT ROWID;"
         "CREATE TABLE IF NOT EXISTS order_lines(order_id TEXT, line_no INTEGER, product_id TEXT, nom TEXT,"
         " quantite INTEGER, prix INTEGER, PRIMARY KEY(order_id, line_no)) WITHOUT ROWID;"
         "CREATE TABLE IF NOT EXISTS session_orders(session_id TEXT, order_id TEXT,"
         " PRIMARY KEY(session_id, order_id)) WITHOUT ROWID;");
    // The order table gets a column per field of the sale document.
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS orders(id TEXT PRIMARY KEY");
    // An order with no lines is built just to read its column names. commitSale() names columns
    // through the same function, so an order with a field this sample lacks would fail when its
    // insert is prepared.
    const QStringList cols = orderColumns(saleOrder(QString(), {}));
    // Starts at 1 because the id column is already written above, with its primary key.
    for (qsizetype i = 1; i < cols.size(); ++i) sql += QStringLiteral(", ") + cols[i];
    sql += QStringLiteral(")");
    exec(sql.toUtf8().constData());
}

RawSqlite::~RawSqlite() {
    // Statements go before the connection: sqlite3_close refuses to close while any of them is
    // still unfinalized.
    for (auto* s : std::as_const(cache_)) sqlite3_finalize(s);
    sqlite3_close(db_);
}

void RawSqlite::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied before sqlite3_free releases it.
        const std::string msg = err ? err : "exec failed";
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

// Returns the one statement kept for this exact SQL text, preparing it on first use. The cache
// owns it, so callers must not finalize it. A failed prepare throws before anything is cached.
sqlite3_stmt* RawSqlite::stmt(const QString& sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return *it;
    sqlite3_stmt* s = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v3(db_, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db_));
    cache_.insert(sql, s);
    return s;
}

void RawSqlite::insertProducts(const std::vector<Produit>& products) {
    auto* ins = stmt("INSERT OR REPLACE INTO products VALUES(?,?,?,?,?,?,?,?,?,?,?)");
    auto* term = stmt("INSERT OR IGNORE INTO product_terms VALUES(?,?)");
    // One transaction per 500 products saves a disk sync per row: 1,200 products take three
    // commits, of 500, 500 and 200.
    for (size_t start = 0; start < products.size(); start += 500) {
        exec("BEGIN");
        for (size_t i = start; i < std::min(products.size(), start + 500); ++i) {
            const Produit& p = products[i];
            bindText(ins, 1, p.id);
            bindText(ins, 2, p.nom);
            bindText(ins, 3, shopId(p.shop));
            bindText(ins, 4, p.categorie);
            sqlite3_bind_int64(ins, 5, p.stock);
            sqlite3_bind_int64(ins, 6, 1);
            sqlite3_bind_int64(ins, 7, p.prixVente);
            sqlite3_bind_int64(ins, 8, p.prixAchat);
            bindText(ins, 9, p.codeBarre);
            sqlite3_bind_int64(ins, 10, 5);
            sqlite3_bind_int64(ins, 11, 0);
            step(db_, ins);
            // A term listed twice for one product meets the (term, product_id) key and is ignored
            // instead of failing.
            for (const auto& t : p.terms) {
                bindText(term, 1, t);
                bindText(term, 2, p.id);
                step(db_, term);
            }
        }
        exec("COMMIT");
    }
    exec("ANALYZE");  // the planner needs the statistics to prefer the shop index
}

// Writes the whole sale in one transaction. The statements are fetched before BEGIN, so SQL that
// cannot be prepared throws with no transaction open. An order id already in the table breaks the
// primary key and throws.
void RawSqlite::commitSale(const docdb::Map& order, const std::vector<QString>& productIds, const QString& sessionId) {
    const QStringList cols = orderColumns(order);
    QString sql = QStringLiteral("INSERT INTO orders(") + cols.join(QLatin1Char(',')) + QStringLiteral(") VALUES(?");
    // One placeholder per column, the first already written: three columns give VALUES(?,?,?).
    for (qsizetype i = 1; i < cols.size(); ++i) sql += QStringLiteral(",?");
    sql += QLatin1Char(')');
    auto* ins = stmt(sql);
    auto* line = stmt("INSERT INTO order_lines VALUES(?,?,?,?,?,?)");
    auto* stock = stmt("UPDATE products SET stock = stock - ? WHERE id = ?");
    auto* session = stmt("INSERT OR IGNORE INTO session_orders VALUES(?,?)");

    exec("BEGIN");
    const QString id = order.value("id").toString();
    bindText(ins, 1, id);
    // From here the binds must follow the order of orderColumns(): id at 1, the three id and nom
    // pairs at 2 to 7, date_only at 8, total at 9, and the champ_ fields from 10 in the map's own
    // order.
    int i = 2;
    for (const char* m : {"boutique", "caissier", "client"}) {
        const docdb::Map& sub = order.value(m).toMap();
        bindValue(ins, i++, sub.value("id"));
        bindValue(ins, i++, sub.value("nom"));
    }
    bindValue(ins, i++, order.value("date_only"));
    bindValue(ins, i++, order.value("total"));
    for (const auto& [k, v] : order)
        if (k.startsWith(QLatin1String("champ_"))) bindValue(ins, i++, v);
    step(db_, ins);
    int n = 0;
    for (const auto& l : order.value("lignes").toArray()) {
        const docdb::Map& m = l.toMap();
        bindText(line, 1, id);
        sqlite3_bind_int64(line, 2, n++);
        bindValue(line, 3, m.value("id"));
        bindValue(line, 4, m.value("nom"));
        bindValue(line, 5, m.value("quantite"));
        bindValue(line, 6, m.value("prix"));
        step(db_, line);
    }
    // Each entry takes one unit, so an id listed twice lowers the stock by two. An id with no
    // product row updates nothing and raises no error.
    for (const auto& pid : productIds) {
        sqlite3_bind_int64(stock, 1, 1);
        bindText(stock, 2, pid);
        step(db_, stock);
    }
    bindText(session, 1, sessionId);
    bindText(session, 2, id);
    step(db_, session);
    exec("COMMIT");
}

// Expects a bound statement that selects all products columns in table order. Column 5,
// suivre_stock, is skipped, which is why the prices are read from 6 and 7.
std::vector<RawSqlite::Row> RawSqlite::rows(sqlite3_stmt* s) {
    std::vector<Row> out;
    while (sqlite3_step(s) == SQLITE_ROW) {
        Row r;
        r.id = columnText(s, 0);
        r.nom = columnText(s, 1);
        r.boutique = columnText(s, 2);
        r.categorie = columnText(s, 3);
        r.stock = sqlite3_column_int64(s, 4);
        r.prixVente = sqlite3_column_int64(s, 6);
        r.prixAchat = sqlite3_column_int64(s, 7);
        r.codeBarre = columnText(s, 8);
        out.push_back(std::move(r));
    }
    sqlite3_reset(s);
    return out;
}

std::vector<RawSqlite::Row> RawSqlite::searchInShop(const QString& shop, const QString& term, int limit) {
    // Walks the shop's products in id order and probes the term, stopping at the limit.
    auto* s = stmt("SELECT p.* FROM products p WHERE p.boutique_id = ?"
                   " AND EXISTS(SELECT 1 FROM product_terms t WHERE t.term = ? AND t.product_id = p.id)"
                   " ORDER BY p.id LIMIT ?");
    bindText(s, 1, shop);
    bindText(s, 2, term);
    sqlite3_bind_int(s, 3, limit);
    return rows(s);
}

std::vector<RawSqlite::Row> RawSqlite::searchLowStockInShop(const QString& shop, const QString& term, int maxStock,
                                                            int limit) {
    // Keeps stock from 1 to maxStock: with 5, a product at 5 is found and one at 0 is not. The
    // lowest stock comes first and the id settles ties, so the limit cuts at the same place on
    // each run over the same rows.
    auto* s = stmt("SELECT p.* FROM products p WHERE p.boutique_id = ? AND p.stock <= ? AND p.stock > 0"
                   " AND EXISTS(SELECT 1 FROM product_terms t WHERE t.term = ? AND t.product_id = p.id)"
                   " ORDER BY p.stock, p.id LIMIT ?");
    bindText(s, 1, shop);
    sqlite3_bind_int(s, 2, maxStock);
    bindText(s, 3, term);
    sqlite3_bind_int(s, 4, limit);
    return rows(s);
}

}  // namespace bench
