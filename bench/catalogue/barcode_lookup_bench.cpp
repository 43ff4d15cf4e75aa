// A barcode look-up in a shop of 50,000 products, beside a neighbour of 10,000, against the
// same look-up by hand on raw SQLite (a product table and an indexed barcode table), in one run.
#include "catalogue/produit.h"
#include "bench_process.h"
#include "app_indexes/application_indexes.h"
#include "docdb/database.h"
#include "docdb/json.h"
#include "docdb/local_client.h"
#include "foundation/search_terms.h"
#include "foundation/write_guard_service.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>

using namespace docdb;

namespace {

// Both counts must be multiples of 500, because the fill below writes whole batches without
// checking the count inside one.
constexpr int kPerShop = 50000;
constexpr int kNeighbour = 10000;
const QString kShop = QStringLiteral("b1");

// Twelve digits, "20" then n padded to ten, followed by the EAN-13 check digit. Weights alternate
// 1 and 3 from the left. For n = 49999 the body is 200000049999, the sum 2 + 12 + 9 + 27 + 9 + 27
// = 86, the check digit 10 - 6 = 4. An n of more than ten digits would make the code too long.
QString ean13(qint64 n) {
    const QString body = QStringLiteral("20") + QString::number(n).rightJustified(10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (body[i].digitValue()) * (i % 2 ? 3 : 1);
    // The outer modulo turns 10 into 0 when the sum is itself a multiple of ten.
    return body + QString::number((10 - sum % 10) % 10);
}

// The index is padded to five digits, as in "b1_p00007", so that text order is number order up to
// 99999. codeFor() relies on this when it takes index 49999 as the last id.
QString productId(const QString& shop, int i) { return QStringLiteral("%1_p%2").arg(shop).arg(i, 5, 10, QLatin1Char('0')); }

// The document depends only on shop and index, so both stores can be filled by separate calls and
// hold the same data. Barcode numbers are 0 to 49999 in kShop and 500000 to 509999 in the
// neighbour: the ranges never meet, and 900000, the code for a miss, lies outside both.
Map productDoc(const QString& shop, int i) {
    const QString nom = QStringLiteral("Article %1 %2").arg(i % 2 ? QStringLiteral("coton") : QStringLiteral("savon")).arg(i);
    Array terms;
    for (const QString& t : SearchTerms::setSearchParam(nom)) terms.push_back(Value(t));
    return Map{{"nom", nom},
               {"suivre_stock", true},
               {"prix_vente", 1000 + i},
               {"prix_achat", 700 + i},
               {"categorie", Map{{"id", QStringLiteral("c%1").arg(i % 20)}, {"nom", "Rayon"}, {"boutique", Map{{"id", shop}}}}},
               {"image", "dorvik-asset://images/produits/default.jpg"},
               {"conditionnements", Array{}},
               {"code_barres", Array{Value(ean13((shop == kShop ? 0 : 500000) + i))}},
               {"search_terme", terms},
               {"stock", i % 100}};
}

// The relational form: the product's document as one text, its barcode in a table keyed by
// (code, shop). Same durability as the engine.
class RawBarcodes {
public:
    // Expects a file without these tables: on an existing one CREATE TABLE fails and exec()
    // throws.
    explicit RawBarcodes(const QString& file) {
        if (sqlite3_open(file.toUtf8().constData(), &db_) != SQLITE_OK) throw std::runtime_error("open failed");
        exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
             "CREATE TABLE products(id TEXT PRIMARY KEY, boutique_id TEXT, data TEXT);"
             "CREATE TABLE barcodes(code TEXT, boutique_id TEXT, product_id TEXT, PRIMARY KEY(code, boutique_id, product_id))"
             " WITHOUT ROWID;");
        // Prepared once, after the tables exist, so that a timed find() pays for binding, stepping
        // and decoding but not for parsing SQL. The barcode table's key begins with code and shop,
        // the two values bound here, so the search goes straight to the entry.
        sqlite3_prepare_v2(db_, "SELECT p.id, p.data FROM barcodes b JOIN products p ON p.id = b.product_id"
                                " WHERE b.code = ?1 AND b.boutique_id = ?2 LIMIT 1", -1, &find_, nullptr);
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    ~RawBarcodes() {
        sqlite3_finalize(find_);
        sqlite3_close(db_);
    }
    // Adds the products from index from up to, but not including, to.
    void insert(const QString& shop, int from, int to) {
        sqlite3_stmt* p = nullptr;
        sqlite3_stmt* b = nullptr;
        sqlite3_prepare_v2(db_, "INSERT INTO products VALUES(?1, ?2, ?3)", -1, &p, nullptr);
        sqlite3_prepare_v2(db_, "INSERT INTO barcodes VALUES(?1, ?2, ?3)", -1, &b, nullptr);
        // One transaction around all rows; without it each INSERT would commit, and sync, on its
        // own.
        exec("BEGIN");
        for (int i = from; i < to; ++i) {
            const Map doc = productDoc(shop, i);
            const QByteArray id = productId(shop, i).toUtf8(), s = shop.toUtf8();
            const QByteArray data = json::write(Value(doc));
            // The code is taken from the document itself, so the barcode table cannot differ from
            // what the document says.
            const QByteArray code = doc.value("code_barres").toArray().front().toString().toUtf8();
            sqlite3_bind_text(p, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(p, 2, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(p, 3, data.constData(), int(data.size()), SQLITE_TRANSIENT);
            sqlite3_step(p);
            // A stepped statement must be reset before it can be bound again for the next row.
            sqlite3_reset(p);
            sqlite3_bind_text(b, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(b, 2, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(b, 3, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_step(b);
            sqlite3_reset(b);
        }
        exec("COMMIT");
        sqlite3_finalize(p);
        sqlite3_finalize(b);
    }
    // The product's document, decoded as the engine's reader would.
    std::optional<Map> find(const QString& code, const QString& shop) {
        const QByteArray c = code.toUtf8(), s = shop.toUtf8();
        sqlite3_bind_text(find_, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(find_, 2, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        std::optional<Map> out;
        // QByteArray copies the column's text, which SQLite keeps valid only until the statement
        // is stepped or reset. With no row, out stays empty.
        if (sqlite3_step(find_) == SQLITE_ROW)
            out = json::read(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(find_, 1)), sqlite3_column_bytes(find_, 1)))
                      .toMap();
        sqlite3_reset(find_);
        return out;
    }

private:
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* find_ = nullptr;
};

// Holds the same products twice, in the document engine and in raw SQLite. dir is declared first
// and so destroyed last, after the members whose files lie in it.
struct Catalogue {
    QTemporaryDir dir;
    std::shared_ptr<LocalClient> client;
    std::unique_ptr<RawBarcodes> raw;
    Catalogue() {
        client = LocalClient::open(dir.path() + QStringLiteral("/bench.db"), benchProcess().clock());
        declareApplicationIndexes(*client);
        // Has to come before db() is used below, and it is also what the measured look-up reads
        // through.
        benchProcess().useDatabase(client);
        raw = std::make_unique<RawBarcodes>(dir.path() + QStringLiteral("/raw.db"));
        Database& db = benchProcess().db();
        // The neighbour's products must not be paid for by the shop's look-up.
        for (const auto& [shop, count] : {std::pair{kShop, kPerShop}, std::pair{QStringLiteral("b2"), kNeighbour}}) {
            // 500 products a commit: 100 commits for the shop, 20 for the neighbour.
            for (int start = 0; start < count; start += 500) {
                WriteBatch batch = db.batch();
                for (int i = start; i < start + 500; ++i) batch.set(db.collection("produits").doc(productId(shop, i)), productDoc(shop, i));
                QCoro::waitFor(batch.commit());
            }
            raw->insert(shop, 0, count);
        }
    }
};

// Built on the first call and shared by every later one. The benchmarks call it ahead of their
// loops, so the long fill is not timed, nor repeated when the library runs a function again to
// settle its iteration count.
Catalogue& catalogue() {
    static Catalogue c;
    return c;
}

// 0: a valid code no product holds (the editor's check of a new code); 1: the code of the
// shop's last product in id order (a scan).
QString codeFor(int arg) { return arg == 1 ? ean13(kPerShop - 1) : ean13(900000); }

// The baseline: prepared statement plus JSON decoding, with no coroutine or guard in between.
void BM_RawSqlite_Barcode(benchmark::State& state) {
    Catalogue& c = catalogue();
    const QString code = codeFor(int(state.range(0)));
    bool found = false;
    for (auto _ : state) {
        const auto p = c.raw->find(code, kShop);
        found = p.has_value();
        benchmark::DoNotOptimize(p);
    }
    // Argument 1 must find a product and argument 0 must not; otherwise the timing would be of the
    // wrong case, and the run is reported as an error.
    if (found != (state.range(0) == 1)) state.SkipWithError("unexpected raw result");
}
BENCHMARK(BM_RawSqlite_Barcode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FindByBarcode_Shop(benchmark::State& state) {
    // Called for its effect: it fills the database and makes it the process's own, which db()
    // returns in the loop.
    catalogue();
    const QString code = codeFor(int(state.range(0)));
    bool found = false;
    for (auto _ : state) {
        // waitFor blocks until the coroutine ends, so each iteration times one whole look-up,
        // including the cost of waiting for it.
        const auto p = QCoro::waitFor(Produit::findByBarcodeInBoutique(benchProcess().guard(), benchProcess().db(), code, kShop));
        found = p.has_value();
        benchmark::DoNotOptimize(p);
    }
    if (found != (state.range(0) == 1)) state.SkipWithError("unexpected look-up result");
}
BENCHMARK(BM_FindByBarcode_Shop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
