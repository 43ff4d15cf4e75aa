// A typed count of 450 changed shop-floor products, one of 1,000 lines (450 of them changed), and
// a scanned count of 240 lines (60 new products, 20 codes attached) through their services on the
// embedded engine, each against raw SQLite writing the same documents and stock increments in one
// transaction, in the same run.
#include "bench_figures.h"
#include "bench_process.h"
#include "bench_sync.h"
#include "kept_stores.h"

#include "docdb/json.h"
#include "foundation/search_terms.h"
#include "session/session_user_source.h"
#include "stock/inventaire_keys.h"
#include "stock_control/inventaire_scan_service.h"
#include "stock_control/inventaire_scan_sheet_state.h"
#include "stock_control/inventaire_service.h"

#include <QCoro/QCoroSignal>

#include <QElapsedTimer>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>
#include <stdexcept>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

constexpr int kProducts = 50000;
// Products of a second shop in the same tables, so a lookup has to tell the shops apart.
constexpr int kNeighbour = 20000;
constexpr int kRows = 300;
constexpr int kTyped = 450;
constexpr int kTypedWhole = 1000;  // a count of that many lines, kTyped of them changed
constexpr int kScanned = 240;
constexpr int kScanNew = 60;
constexpr int kVersion = 3;
const QString kShop = QStringLiteral("b1");
const QString kWarehouse = QStringLiteral("w1");

// Padded to five digits: product 42 of b1 is b1_p00042, on the engine and in the raw rows alike.
QString productId(const QString& shop, int i) { return QStringLiteral("%1_p%2").arg(shop).arg(i, 5, 10, QLatin1Char('0')); }
Map shopMap(const QString& shop) { return Map{{"id", shop}, {"nom", "Boutique " + shop}, {"entreprise", Map{{"id", "E1"}}}}; }

// Thirteen digits: "20", n padded to ten, and a check digit from weights 1 and 3 in turn. For n =
// 1 the body 200000000001 sums to 2 + 3 x 1 = 5, so the check digit is 10 - 5 = 5. The last % 10
// turns 10 into 0 when the sum is already a multiple of ten. n must fit in ten digits.
QString ean13(qint64 n) {
    const QString body = QStringLiteral("20") + QString::number(n).rightJustified(10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += body[i].digitValue() * (i % 2 ? 3 : 1);
    return body + QString::number((10 - sum % 10) % 10);
}

Array texts(const QStringList& list) {
    Array out;
    for (const QString& s : list) out.push_back(Value(s));
    return out;
}

// One to three codes each.
Map productDoc(const QString& shop, int i) {
    const QString nom = QStringLiteral("Article %1 %2").arg(i % 2 ? QStringLiteral("coton") : QStringLiteral("savon")).arg(i);
    Array codes;
    // Product i owns the three numbers from 3 x i and uses i % 3 + 1 of them, so no two products
    // share a code: product 5 takes 15, 16 and 17. Shop b1 stays below 150,000; the other shop
    // starts at 5,000,000.
    for (int k = 0; k <= i % 3; ++k) codes.push_back(Value(ean13((shop == kShop ? 0 : 5000000) + qint64(i) * 3 + k)));
    return Map{{"nom", nom},
               {"suivre_stock", true},
               {"prix_vente", 1000 + i},
               {"prix_achat", 700 + i},
               {"categorie", Map{{"id", QStringLiteral("c%1").arg(i % 20)}, {"nom", "Rayon"}, {"boutique", shopMap(shop)}}},
               {"image", "dorvik-asset://images/produits/default.jpg"},
               {"conditionnements", Array{}},
               {"code_barres", codes},
               {"search_terme", texts(SearchTerms::setSearchParam(nom))},
               {"stock", i % 100}};
}

// Throws with SQLite's own message on failure, so a benchmark stops rather than timing work that
// didn't happen.
void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
}

// The relational form: each document as one text, a product's stock in a column of its own, its
// codes in an indexed table. Same durability as the engine.
void buildFixture(const bench::KeptStores& kept) {
    // The journal mode is set outside any transaction, as switching to WAL requires. barcodes and
    // terms are WITHOUT ROWID, so the primary key is the table itself and a search by code or term
    // reads it directly; with product_id in the key, one code may stand for several products.
    exec(kept.raw, "PRAGMA journal_mode=WAL;"
                   "CREATE TABLE products(id TEXT PRIMARY KEY, boutique_id TEXT, stock INTEGER, data TEXT);"
                   "CREATE TABLE barcodes(code TEXT, boutique_id TEXT, product_id TEXT, PRIMARY KEY(code, boutique_id, product_id))"
                   " WITHOUT ROWID;"
                   "CREATE TABLE terms(term TEXT, boutique_id TEXT, product_id TEXT, PRIMARY KEY(term, boutique_id, product_id))"
                   " WITHOUT ROWID;"
                   "CREATE TABLE docs(id TEXT PRIMARY KEY, collection TEXT, data TEXT);");
    docdb::Database db(kept.docdb);
    sqlite3_stmt* p = nullptr;
    sqlite3_stmt* b = nullptr;
    sqlite3_prepare_v2(kept.raw, "INSERT INTO products VALUES(?1, ?2, ?3, ?4)", -1, &p, nullptr);
    sqlite3_prepare_v2(kept.raw, "INSERT INTO barcodes VALUES(?1, ?2, ?3)", -1, &b, nullptr);
    sqlite3_stmt* t = nullptr;
    // OR IGNORE lets a term repeated in a product's list count once instead of failing on the
    // primary key.
    sqlite3_prepare_v2(kept.raw, "INSERT OR IGNORE INTO terms VALUES(?1, ?2, ?3)", -1, &t, nullptr);
    for (const auto& [shop, count] : {std::pair{kShop, kProducts}, std::pair{QStringLiteral("b2"), kNeighbour}}) {
        exec(kept.raw, "BEGIN");
        // The engine takes 500 documents to a batch, while raw SQLite takes the whole shop in one
        // transaction.
        for (int start = 0; start < count; start += 500) {
            docdb::WriteBatch batch = db.batch();
            for (int i = start; i < std::min(count, start + 500); ++i) {
                const Map doc = productDoc(shop, i);
                batch.set(db.collection("produits").doc(productId(shop, i)), doc);
                const QByteArray id = productId(shop, i).toUtf8(), s = shop.toUtf8(), data = docdb::json::write(Value(doc));
                // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the arrays may die
                // before the statement is next bound.
                sqlite3_bind_text(p, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(p, 2, s.constData(), int(s.size()), SQLITE_TRANSIENT);
                // The column repeats the document's stock so that raw can read it without parsing;
                // rawCommit must keep the two equal.
                sqlite3_bind_int64(p, 3, doc.value("stock").toInt());
                sqlite3_bind_text(p, 4, data.constData(), int(data.size()), SQLITE_TRANSIENT);
                sqlite3_step(p);
                sqlite3_reset(p);
                for (const Value& code : doc.value("code_barres").toArray()) {
                    const QByteArray c = code.toString().toUtf8();
                    sqlite3_bind_text(b, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_text(b, 2, s.constData(), int(s.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_text(b, 3, id.constData(), int(id.size()), SQLITE_TRANSIENT);
                    sqlite3_step(b);
                    sqlite3_reset(b);
                }
                for (const Value& term : doc.value("search_terme").toArray()) {
                    const QByteArray c = term.toString().toUtf8();
                    sqlite3_bind_text(t, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_text(t, 2, s.constData(), int(s.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_text(t, 3, id.constData(), int(id.size()), SQLITE_TRANSIENT);
                    sqlite3_step(t);
                    sqlite3_reset(t);
                }
            }
            bench::sync(batch.commit());
        }
        exec(kept.raw, "COMMIT");
    }
    docdb::WriteBatch rows = db.batch();
    for (int i = 0; i < kRows; ++i) {
        // Products 0, 7, 14 and so on to 2093 get a line in the warehouse, 300 writes in one
        // batch.
        const QString pid = productId(kShop, i * 7);
        rows.set(db.collection("stock_emplacements").doc(kShop + "_" + pid + "_" + kWarehouse),
                 Map{{"produit_id", pid}, {"boutique_id", kShop}, {"entrepot_id", kWarehouse}, {"quantite", 5 + i % 20}});
    }
    bench::sync(rows.commit());
    sqlite3_finalize(p);
    sqlite3_finalize(b);
    sqlite3_finalize(t);
}

struct Fixture {
    bench::KeptStores kept;
    FixedSessionUserSource session{Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Awa Camara"}, {"entreprise", Map{{"id", "E1"}}}})};
    Boutique shop = Boutique::fromJson(kShop, shopMap(kShop));
    std::vector<Produit> typedProducts;  // 450 spread over the shop
    std::vector<Produit> scannedProducts;  // 180 others
    std::vector<Produit> wholeProducts;  // 1,000 spread over the shop
    Fixture() {
        kept = bench::openKeptStores(DORVIK_INVENTORY_BENCH_DIR, QStringLiteral("inventory"), kVersion, buildFixture);
        kept.docdb->integrity();  // the open's check runs before the counts are timed, as in the application
        benchProcess().useDatabase(kept.docdb);
        // synchronous belongs to the connection and isn't kept in the file, so it is set at each
        // opening rather than in buildFixture. FULL makes each raw commit wait for the disk.
        exec(kept.raw, "PRAGMA synchronous=FULL;");
        docdb::Database db(kept.docdb);
        // Steps of 97 reach product 43,554, inside the shop's 50,000; the two loops below end at
        // 48,954 and 37,819. A larger count or step must keep the last index under kProducts, or
        // there would be no document to read. The products are read once, and their held stock
        // isn't refreshed between counts.
        for (int i = 0; i < kTyped; ++i) {
            const QString id = productId(kShop, 1 + i * 97);
            typedProducts.push_back(Produit::fromJson(id, bench::sync(db.collection("produits").doc(id).get()).data()));
        }
        for (int i = 0; i < kTypedWhole; ++i) {
            const QString id = productId(kShop, 3 + i * 49);
            wholeProducts.push_back(Produit::fromJson(id, bench::sync(db.collection("produits").doc(id).get()).data()));
        }
        for (int i = 0; i < kScanned - kScanNew; ++i) {
            const QString id = productId(kShop, 50 + i * 211);
            scannedProducts.push_back(Produit::fromJson(id, bench::sync(db.collection("produits").doc(id).get()).data()));
        }
    }
    StockControlSources sources() {
        return StockControlSources{benchProcess().db(), benchProcess().store(), benchProcess().clock(), session, benchProcess().guard()};
    }
    static Fixture& get() {
        static Fixture f;
        return f;
    }
};

// The raw transaction: each changed product's stock read and its document written again with
// the new stock (as a document store must), the new products and their codes inserted, the
// count's document inserted as text.
struct RawChange {
    QByteArray id;
    // A difference to add, not a stock to set.
    qint64 change = 0;
    Map doc;  // the product as held
};
// One count as rawCommit writes it and undo takes it back; undo relies on created and attached
// naming exactly what was inserted.
struct RawCount {
    std::vector<RawChange> changes;
    std::vector<std::pair<QByteArray, Map>> created;
    std::vector<std::pair<QByteArray, QByteArray>> attached;  // product, code
    Map document;
};
void rawCommit(const RawCount& count) {
    sqlite3* raw = Fixture::get().kept.raw;
    static sqlite3_stmt* read = nullptr;
    static sqlite3_stmt* write = nullptr;
    static sqlite3_stmt* insertProduct = nullptr;
    static sqlite3_stmt* insertCode = nullptr;
    static sqlite3_stmt* insertDoc = nullptr;
    static sqlite3_stmt* insertTerm = nullptr;
    // The six statements are prepared together on the first call, so testing one of them is
    // enough. They are kept for the process, and the first raw time includes preparing them.
    if (!read) {
        sqlite3_prepare_v2(raw, "SELECT stock FROM products WHERE id = ?1", -1, &read, nullptr);
        sqlite3_prepare_v2(raw, "UPDATE products SET stock = ?2, data = ?3 WHERE id = ?1", -1, &write, nullptr);
        sqlite3_prepare_v2(raw, "INSERT INTO products VALUES(?1, ?2, ?3, ?4)", -1, &insertProduct, nullptr);
        sqlite3_prepare_v2(raw, "INSERT INTO barcodes VALUES(?1, ?2, ?3)", -1, &insertCode, nullptr);
        sqlite3_prepare_v2(raw, "INSERT INTO docs VALUES(?1, 'inventaires', ?2)", -1, &insertDoc, nullptr);
        sqlite3_prepare_v2(raw, "INSERT OR IGNORE INTO terms VALUES(?1, ?2, ?3)", -1, &insertTerm, nullptr);
    }
    exec(raw, "BEGIN");
    for (const RawChange& c : count.changes) {
        sqlite3_bind_text(read, 1, c.id.constData(), int(c.id.size()), SQLITE_TRANSIENT);
        // The stock is read from the column inside the transaction, since c.doc still holds the
        // stock from the fixture's opening. A product with no row counts from 0.
        const qint64 before = sqlite3_step(read) == SQLITE_ROW ? sqlite3_column_int64(read, 0) : 0;
        sqlite3_reset(read);
        Map doc = c.doc;
        // Stock stops at 0: 3 with a change of -5 gives 0, not -2. The new value goes into a copy
        // of the document, and from there into the column, so the two agree.
        doc.insert("stock", std::max<qint64>(0, before + c.change));
        // Turning the document into text counts in the raw time, as storing a document needs it.
        const QByteArray data = docdb::json::write(Value(doc));
        sqlite3_bind_text(write, 1, c.id.constData(), int(c.id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(write, 2, doc.value("stock").toInt());
        sqlite3_bind_text(write, 3, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        sqlite3_step(write);
        sqlite3_reset(write);
    }
    const QByteArray shop = kShop.toUtf8();
    for (const auto& [id, doc] : count.created) {
        const QByteArray data = docdb::json::write(Value(doc));
        sqlite3_bind_text(insertProduct, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insertProduct, 2, shop.constData(), int(shop.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insertProduct, 3, doc.value("stock").toInt());
        sqlite3_bind_text(insertProduct, 4, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        sqlite3_step(insertProduct);
        sqlite3_reset(insertProduct);
        // One row per code under the product's id, so that rawLookup's join can find the new
        // product.
        for (const Value& code : doc.value("code_barres").toArray()) {
            const QByteArray c = code.toString().toUtf8();
            sqlite3_bind_text(insertCode, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insertCode, 2, shop.constData(), int(shop.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insertCode, 3, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_step(insertCode);
            sqlite3_reset(insertCode);
        }
        // A new product is found by its name's prefixes, as the product list looks it up.
        for (const Value& term : doc.value("search_terme").toArray()) {
            const QByteArray t = term.toString().toUtf8();
            sqlite3_bind_text(insertTerm, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insertTerm, 2, shop.constData(), int(shop.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insertTerm, 3, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_step(insertTerm);
            sqlite3_reset(insertTerm);
        }
    }
    for (const auto& [id, code] : count.attached) {
        sqlite3_bind_text(insertCode, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insertCode, 2, shop.constData(), int(shop.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insertCode, 3, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_step(insertCode);
        sqlite3_reset(insertCode);
    }
    // A fresh id each time, since undo leaves these documents in place and a repeated id would
    // clash on the primary key.
    const QByteArray docId = QUuid::createUuid().toByteArray(QUuid::WithoutBraces), data = docdb::json::write(Value(count.document));
    sqlite3_bind_text(insertDoc, 1, docId.constData(), int(docId.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insertDoc, 2, data.constData(), int(data.size()), SQLITE_TRANSIENT);
    sqlite3_step(insertDoc);
    sqlite3_reset(insertDoc);
    exec(raw, "COMMIT");
}

// What a count made, taken away again outside the time so that every run counts the same shop:
// the new products with their codes and terms, the codes attached to known ones.
void undo(const RawCount& count) {
    docdb::Database db(Fixture::get().kept.docdb);
    sqlite3* raw = Fixture::get().kept.raw;
    // Both stores are cleaned from the same lists. The stock changes and raw's count document
    // stay; what goes is what would make the next count meet more products or codes.
    docdb::WriteBatch batch = db.batch();
    exec(raw, "BEGIN");
    // Prepares, runs once and finalizes, with the parameters bound in order from 1. Preparing each
    // time is slower than keeping a statement, but undo is outside the times.
    const auto run = [raw](const char* sql, std::initializer_list<QByteArray> params) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw, sql, -1, &s, nullptr);
        int i = 0;
        for (const QByteArray& p : params) sqlite3_bind_text(s, ++i, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_finalize(s);
    };
    const QByteArray shop = kShop.toUtf8();
    for (const auto& [id, doc] : count.created) {
        batch.remove(db.collection("produits").doc(QString::fromUtf8(id)));
        run("DELETE FROM products WHERE id = ?1", {id});
        // Codes and terms are read back from the created document, so its lists must be the ones
        // rawCommit inserted.
        for (const Value& code : doc.value("code_barres").toArray())
            run("DELETE FROM barcodes WHERE code = ?1 AND boutique_id = ?2 AND product_id = ?3", {code.toString().toUtf8(), shop, id});
        for (const Value& term : doc.value("search_terme").toArray())
            run("DELETE FROM terms WHERE term = ?1 AND boutique_id = ?2 AND product_id = ?3", {term.toString().toUtf8(), shop, id});
    }
    for (const auto& [id, code] : count.attached) {
        // arrayRemove takes out the one code and leaves the product's others, where writing the
        // whole array would need it read first.
        batch.update(db.collection("produits").doc(QString::fromUtf8(id)),
                     Map{{"code_barres", docdb::FieldValue::arrayRemove(Array{Value(QString::fromUtf8(code))})}});
        run("DELETE FROM barcodes WHERE code = ?1 AND boutique_id = ?2 AND product_id = ?3", {code, shop, id});
    }
    exec(raw, "COMMIT");
    // A typed count creates and attaches nothing, so its batch is empty and no commit is made.
    if (batch.size() > 0) bench::sync(batch.commit());
}

// The service timed at each iteration, raw's transaction of the same count beside it outside the
// time; ratio is the service's median over raw's.
void serviceAgainstRaw(benchmark::State& state, const std::function<QCoro::Task<void>(int)>& service,
                       const std::function<RawCount(int)>& rawCount) {
    // Opens the stores before the loop, so the first iteration doesn't carry that cost.
    Fixture::get();
    std::vector<double> serviceMs, rawMs;
    QElapsedTimer t;
    // Numbers the iterations from 1; the service and the raw count are given the same n, so both
    // make the same lines.
    int n = 0;
    for (auto _ : state) {
        ++n;
        // The callback runs inside the time, so what it builds counts as the service's.
        t.start();
        bench::sync(service(n));
        serviceMs.push_back(double(t.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        // Built before the timer restarts: raw's time has the transaction and its JSON, not the
        // making of the list.
        const RawCount count = rawCount(n);
        t.start();
        rawCommit(count);
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
        // After both sides have written, and with the benchmark's clock still stopped.
        undo(count);
        state.ResumeTiming();
    }
    // Medians, so one slow iteration, such as the one that prepares raw's statements, hardly moves
    // the ratio.
    state.counters["raw_ms"] = median(rawMs);
    state.counters["ratio"] = median(serviceMs) / median(rawMs);
}

// Each product counted one more than recorded: every count changes all 450.
QHash<QString, QString> typedChamps() {
    // The quantities as typed text, by product id: with a held stock of 42 the field says "43".
    QHash<QString, QString> champs;
    for (const Produit& p : Fixture::get().typedProducts) champs.insert(p.id, QString::number(p.stock + 1));
    return champs;
}

void BM_TypedSave450_Service(benchmark::State& state) {
    // Made before the loop and captured by reference; it outlives the calls, since
    // serviceAgainstRaw returns before it is destroyed.
    const QHash<QString, QString> champs = typedChamps();
    serviceAgainstRaw(
        state,
        [&champs](int) {
            Fixture& f = Fixture::get();
            return InventaireService(f.sources()).save(f.shop, EmplacementStock::rayon(), QString("Comptage"), f.typedProducts, champs);
        },
        [](int) {
            Fixture& f = Fixture::get();
            RawCount c;
            QuantiteMap previous;
            for (const Produit& p : f.typedProducts) {
                // A change of 1 to match typedChamps; raw adds it to the stock it finds, so the
                // column climbs by one with each count.
                c.changes.push_back({p.id.toUtf8(), 1, p.toJson()});
                previous.emplace_back(p.id, p.stock);
            }
            // The lines come from the service's own function, so raw stores lines of the same
            // shape. They are built outside raw's time.
            c.document = Map{{"lignes", Value(InventaireService::lignesFromChamps(f.typedProducts, previous, typedChamps()))},
                             {"boutique", shopMap(kShop)}, {"status", "synced"}};
            return c;
        });
}

// 1,000 lines, the first 450 counted one more than recorded, the others as recorded: the
// shop floor's most changes in one count. Raw writes the count's document as the service
// stores it.
QHash<QString, QString> wholeChamps() {
    QHash<QString, QString> champs;
    const std::vector<Produit>& all = Fixture::get().wholeProducts;
    // The product at index 449 is the last one counted higher; from 450 on the typed quantity
    // equals the recorded one.
    for (size_t i = 0; i < all.size(); ++i) champs.insert(all[i].id, QString::number(all[i].stock + (i < size_t(kTyped) ? 1 : 0)));
    return champs;
}

void BM_TypedSave1000_Service(benchmark::State& state) {
    const QHash<QString, QString> champs = wholeChamps();
    serviceAgainstRaw(
        state,
        [&champs](int) {
            Fixture& f = Fixture::get();
            return InventaireService(f.sources()).save(f.shop, EmplacementStock::rayon(), QString("Comptage"), f.wholeProducts, champs);
        },
        [](int) {
            Fixture& f = Fixture::get();
            RawCount c;
            QuantiteMap previous;
            for (size_t i = 0; i < f.wholeProducts.size(); ++i) {
                const Produit& p = f.wholeProducts[i];
                // Unchanged products go into previous, and so into the stored lines, but not into
                // changes: 1,000 lines, 450 updates.
                if (i < size_t(kTyped)) c.changes.push_back({p.id.toUtf8(), 1, p.toJson()});
                previous.emplace_back(p.id, p.stock);
            }
            const Array lignes = InventaireService::lignesFromChamps(f.wholeProducts, previous, wholeChamps());
            c.document = Map{{"lignes", Value(lignes)}, {"boutique", shopMap(kShop)}, {"status", "synced"}};
            return c;
        });
    state.counters["lines"] = kTypedWhole;
}

// 180 known products counted to alternate values (20 of them given a new code) and 60 made.
std::vector<InventaireScanLine> scanLines(int n, const QString& run) {
    // Gives the same lines for the same n and run. The service and the raw count each call it, and
    // must get the same ids and codes.
    Fixture& f = Fixture::get();
    std::vector<InventaireScanLine> lines;
    for (size_t i = 0; i < f.scannedProducts.size(); ++i) {
        InventaireScanLine l;
        l.produit = f.scannedProducts[i];
        // 10 or 11, turning over with n: product 0 is counted 11 in the first iteration and 10 in
        // the second, so a count differs from the one before.
        l.quantite = 10 + (n + int(i)) % 2;
        // Run, iteration and index together make the code, so an attached code isn't one a product
        // already has.
        if (i < 20) l.barcodesToAttach = {QStringLiteral("X%1-%2-%3").arg(run).arg(n).arg(i)};
        lines.push_back(l);
    }
    for (int i = 0; i < kScanNew; ++i) {
        InventaireScanLine l;
        const QString id = QStringLiteral("new_%1_%2_%3").arg(run).arg(n).arg(i);
        l.produit = Produit::fromJson(id, Map{{"nom", "Nouveau " + id}, {"suivre_stock", true}, {"stock", 0}, {"prix_vente", 1500},
                                              {"code_barres", Array{Value(QStringLiteral("N%1-%2-%3").arg(run).arg(n).arg(i))}},
                                              {"categorie", Map{{"id", "c1"}, {"nom", "Rayon"}, {"boutique", shopMap(kShop)}}}});
        l.quantite = 4;
        l.isNew = true;
        lines.push_back(l);
    }
    return lines;
}

void BM_ScanCommit240_Service(benchmark::State& state) {
    // Eight hex digits of a random id, taken once per call of the benchmark. n starts at 1 again
    // in each repetition, so ids and codes built from n alone would come back.
    const QString run = QUuid::createUuid().toString(QUuid::Id128).left(8);
    serviceAgainstRaw(
        state,
        [&run](int n) {
            Fixture& f = Fixture::get();
            return InventaireScanService(f.sources()).commit(f.shop, EmplacementStock::rayon(), scanLines(n, run), QString("Scan"));
        },
        [&run](int n) {
            RawCount c;
            Array lignes;
            for (const InventaireScanLine& l : scanLines(n, run)) {
                if (l.isNew) {
                    // The service's own function makes the new document, with repeated codes
                    // dropped first, so raw inserts a document of the same form.
                    const Map doc = InventaireScanService::newProductData(SearchTerms::dedupeBarcodes(l.produit.codeBarres),
                                                                          l.produit.categorie, l.produit, l.quantite);
                    c.created.emplace_back(l.produit.id.toUtf8(), doc);
                } else {
                    c.changes.push_back({l.produit.id.toUtf8(), 1, l.produit.toJson()});
                    for (const QString& code : l.barcodesToAttach) c.attached.emplace_back(l.produit.id.toUtf8(), code.toUtf8());
                }
                lignes.push_back(Value(Map{{"produit", Value(l.produit.toJson())}, {"ancien_stock", 10}, {"nouveau_stock", l.quantite}}));
            }
            c.document = Map{{"lignes", Value(lignes)}, {"boutique", shopMap(kShop)}, {"origine", "scan"}};
            return c;
        });
}

// The scan sheet's handling of one code that is on none of its lines, from the reader's code to
// the question it asks (the quantity for a known code, after reading its stock; what to do for an
// unknown one), against raw SQLite looking the same code up through its index of codes. The
// question is answered outside the time, so every code meets an empty sheet.
QCoro::Task<void> scanSheetAsked(InventaireScanSheetState& sheet) {
    // Checks before waiting: if the question is already up, its dialogChanged has gone by, and
    // waiting for another would not end.
    if (sheet.dialog() != InventaireScanSheetState::Dialog::none) co_return;
    co_await qCoro(&sheet, &InventaireScanSheetState::dialogChanged);
}

// Returns the product's document as text, or an empty array when the code isn't in the shop; the
// caller takes empty as not found. LIMIT 1 settles for one product if several share the code.
QByteArray rawLookup(const QString& code) {
    sqlite3* raw = Fixture::get().kept.raw;
    static sqlite3_stmt* find = nullptr;
    if (!find)
        sqlite3_prepare_v2(raw,
                           "SELECT p.id, p.stock, p.data FROM barcodes b JOIN products p ON p.id = b.product_id"
                           " WHERE b.code = ?1 AND b.boutique_id = ?2 LIMIT 1",
                           -1, &find, nullptr);
    const QByteArray c = code.toUtf8(), shop = kShop.toUtf8();
    sqlite3_bind_text(find, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(find, 2, shop.constData(), int(shop.size()), SQLITE_TRANSIENT);
    QByteArray data;
    // Copied out before the reset, after which SQLite's pointer to the column is no longer valid.
    if (sqlite3_step(find) == SQLITE_ROW) data = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(find, 2)), sqlite3_column_bytes(find, 2));
    sqlite3_reset(find);
    return data;
}

void scanSheetAgainstRaw(benchmark::State& state, bool known) {
    Fixture& f = Fixture::get();
    // One sheet serves all the iterations. Its warehouses arrive through the event loop, which has
    // to be turned by hand here until they are in.
    InventaireScanSheetState sheet(f.sources(), f.shop);
    // The warehouses are read before any code, as when the sheet opens.
    while (!sheet.entrepotsLoaded()) QCoreApplication::processEvents();
    // Known codes: 7919 shares no factor with 50,000, so 200 iterations take 200 different
    // products; n = 1 gives product 7919, whose first code is ean13(23757). Unknown codes are made
    // from 8,000,001 up, above both shops' numbers.
    const auto codeOf = [known](int n) {
        // A code of a product spread over the shop, or one no product carries.
        return known ? ean13(qint64((n * 7919) % kProducts) * 3) : ean13(8000000 + n);
    };
    std::vector<double> sheetMs, rawMs;
    QElapsedTimer t;
    int n = 0;
    for (auto _ : state) {
        const QString code = codeOf(++n);
        t.start();
        // Started before the code goes in: a QCoro task runs at once up to its first wait, so it
        // is already listening for dialogChanged when enqueue is called.
        auto asked = scanSheetAsked(sheet);
        sheet.enqueue(code);
        // The engine answers at once: the question is usually up before enqueue returns.
        if (sheet.dialog() == InventaireScanSheetState::Dialog::none) QCoro::waitFor(std::move(asked));
        sheetMs.push_back(double(t.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        const auto expected = known ? InventaireScanSheetState::Dialog::quantity : InventaireScanSheetState::Dialog::unknown;
        if (sheet.dialog() != expected) throw std::runtime_error("the sheet asked another question");
        t.start();
        const QByteArray found = rawLookup(code);
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
        // Catches both wrong answers: a known code with nothing found, and an unknown one with a
        // product.
        if (found.isEmpty() == known) throw std::runtime_error("raw SQLite found another answer");
        // Dismisses the question, then the loop below turns events until the sheet is neither
        // paused nor draining. Without that the next code could meet an open question, or its time
        // could include work left from this one.
        if (known) sheet.cancelQuantity();
        else sheet.answerUnknown(InventaireScanSheetState::UnknownAnswer::ignore);
        while (sheet.paused() || sheet.draining()) QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["raw_ms"] = median(rawMs);
    state.counters["ratio"] = median(sheetMs) / median(rawMs);
}

void BM_ScanSheetKnownCode(benchmark::State& state) { scanSheetAgainstRaw(state, true); }
void BM_ScanSheetUnknownCode(benchmark::State& state) { scanSheetAgainstRaw(state, false); }

}  // namespace

// Lookups are short, so 200 iterations stand behind each median; the commits below take 20.
BENCHMARK(BM_ScanSheetKnownCode)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(3);
BENCHMARK(BM_ScanSheetUnknownCode)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(3);
BENCHMARK(BM_TypedSave450_Service)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);
BENCHMARK(BM_TypedSave1000_Service)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);
BENCHMARK(BM_ScanCommit240_Service)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);
