/*
 * Times the opening of a shop's publish page and a search typed into it, with a plain SQLite read
 * of the same products as the measure for the opening. A world built once per process writes
 * 100,000 products both to a docdb store and to a raw table, and the benchmarks all work on the
 * 10,000 of shop B1. For the page, open() makes a PublishProductsState and waits for its load,
 * after which visibleRows() gives the rows to show. Both opening benchmarks check their last count
 * against the shop's 10,000, so a read that misses rows reports an error rather than a good time.
 */
#include "app_indexes/application_indexes.h"
#include "bench_process.h"
#include "bench_sync.h"
#include "docdb/database.h"
#include "docdb/json.h"
#include "docdb/local_client.h"
#include "platform/key_value_store.h"
#include "session/boutique.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "storefront/publish_products_state.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kShopProducts = 10000;
constexpr int kAllProducts = 100000;
constexpr int kCategories = 40;

// Everything follows from i, so the data are the same on each run. Product 1234 of B1 costs 1000 +
// 234 * 100 = 24400, has stock 4 and category B1_c34, isn't published (1234 % 3 is 1) and has an
// image, being even.
docdb::Map publishBenchProduct(int i, const QString& shop, const QString& entreprise) {
    const int c = i % kCategories;
    docdb::Map m{{"nom", QStringLiteral("Produit %1").arg(i)},
                 {"prix_vente", qint64(1000 + i % 500 * 100)},
                 {"stock", qint64(i % 30)},
                 {"categorie", docdb::Map{{"id", QStringLiteral("%1_c%2").arg(shop).arg(c)},
                                          {"nom", QStringLiteral("Catégorie %1").arg(c)},
                                          {"boutique", docdb::Map{{"id", shop}, {"entreprise", docdb::Map{{"id", entreprise}}}}}}},
                 {"publie_en_ligne", i % 3 == 0}};
    if (i % 2 == 0) m.insert("image", QStringLiteral("https://files.test/p%1.jpg").arg(i));
    return m;
}

// Holds both stores and what the page needs beside them. The directory is declared first because
// the databases lie in it, so it is also removed after the other members are destroyed.
struct PublishBenchWorld {
    QTemporaryDir dir;
    std::shared_ptr<docdb::LocalClient> client;
    sqlite3* raw = nullptr;
    sqlite3_stmt* read = nullptr;
    std::unique_ptr<platform::KeyValueStore> kv;
    FixedSessionUserSource session;

    PublishBenchWorld() : session([] {
        Utilisateur u;
        u.id = QStringLiteral("U1");
        u.isRoot = true;
        return std::optional<Utilisateur>(u);
    }()) {
        client = docdb::LocalClient::open(dir.path() + QStringLiteral("/bench.db"), benchProcess().clock());
        // The indexes are declared before any product is written, and the process is given this
        // store before db() is taken from it below.
        declareApplicationIndexes(*client);
        benchProcess().useDatabase(client);
        kv = std::make_unique<platform::KeyValueStore>(benchProcess().clock());
        if (sqlite3_open((dir.path() + QStringLiteral("/raw.db")).toUtf8().constData(), &raw) != SQLITE_OK) throw std::runtime_error("raw");
        exec("CREATE TABLE produits(id TEXT PRIMARY KEY, entreprise TEXT, boutique TEXT, data TEXT)");
        exec("CREATE INDEX produits_shop ON produits(entreprise, boutique)");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO produits VALUES(?,?,?,?)", -1, &insert, nullptr);
        docdb::Database& db = benchProcess().db();
        // One transaction for all the raw rows; without it SQLite would commit each insert by
        // itself, and the building would take far longer.
        exec("BEGIN");
        // The shop's products first, then the other shops' of both enterprises.
        for (int start = 0; start < kAllProducts; start += 500) {
            // 200 batches of 500. The inner loop doesn't look at kAllProducts, so that count must
            // stay a multiple of 500.
            docdb::WriteBatch batch = db.batch();
            for (int i = start; i < start + 500; ++i) {
                const bool mine = i < kShopProducts;
                // The others go to B2 to B10 by i % 9, and to E1 when odd or E2 when even: 10000
                // is B3 of E2, 10001 is B4 of E1. No other product is in B1, so the shop's count
                // is exactly kShopProducts.
                const QString shop = mine ? QStringLiteral("B1") : QStringLiteral("B%1").arg(2 + i % 9);
                const QString entreprise = mine || i % 2 ? QStringLiteral("E1") : QStringLiteral("E2");
                const QString id = QStringLiteral("p%1").arg(i, 6, 10, QLatin1Char('0'));
                const docdb::Map data = publishBenchProduct(i, shop, entreprise);
                batch.set(db.collection("produits").doc(id), data);
                // The raw table stores docdb's own JSON of the same map, so the raw benchmark
                // decodes the same content with the same reader.
                const QByteArray idU = id.toUtf8(), eU = entreprise.toUtf8(), sU = shop.toUtf8(), dU = docdb::json::write(data);
                sqlite3_bind_text(insert, 1, idU.constData(), int(idU.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 2, eU.constData(), int(eU.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 3, sU.constData(), int(sU.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 4, dU.constData(), int(dU.size()), SQLITE_TRANSIENT);
                sqlite3_step(insert);
                // Readies the statement for the next row, whose binds replace all four values.
                sqlite3_reset(insert);
            }
            bench::sync(batch.commit());
        }
        exec("COMMIT");
        sqlite3_finalize(insert);
        // Prepared once and kept, so the raw benchmark times the query and not its preparation.
        sqlite3_prepare_v2(raw, "SELECT id, data FROM produits WHERE entreprise = ?1 AND boutique = ?2", -1, &read, nullptr);
    }
    void exec(const char* sql) {
        if (sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(raw));
    }
    static Boutique shop() {
        return Boutique::fromJson("B1", docdb::Map{{"id", "B1"}, {"nom", "Kaloum"}, {"devise", "GNF"}, {"entreprise", docdb::Map{{"id", "E1"}}}});
    }
    // Waits for the load, so the caller gets a page with its entries in place. Each call makes a
    // new state, which is what lets the opening be timed again and again.
    std::unique_ptr<PublishProductsState> open() {
        auto s = std::make_unique<PublishProductsState>(PublishProductsSources{benchProcess().db(), benchProcess().guard(), *kv, session}, shop());
        bench::sync(s->load());
        return s;
    }
};

// Built on the first call, whichever benchmark makes it, and then shared.
PublishBenchWorld& publishWorld() {
    static PublishBenchWorld w;
    return w;
}

// The raw engine's equal: the indexed rows read and each document decoded.
void BM_RawSqlite_PublishOpen(benchmark::State& state) {
    PublishBenchWorld& w = publishWorld();
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        // SQLITE_STATIC makes no copy, which suits literals, as they outlive the statement. The 2
        // is their length in bytes.
        sqlite3_bind_text(w.read, 1, "E1", 2, SQLITE_STATIC);
        sqlite3_bind_text(w.read, 2, "B1", 2, SQLITE_STATIC);
        while (sqlite3_step(w.read) == SQLITE_ROW) {
            // QByteArray copies the text, as the column's pointer holds only until the next step.
            const docdb::Value v = docdb::json::read(
                QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(w.read, 1)), sqlite3_column_bytes(w.read, 1)));
            benchmark::DoNotOptimize(v);
            ++rows;
        }
        // Ends the finished read, so that the next iteration can bind and run the statement again.
        sqlite3_reset(w.read);
    }
    if (rows != kShopProducts) state.SkipWithError("unexpected raw count");
}
BENCHMARK(BM_RawSqlite_PublishOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PublishPage_Open(benchmark::State& state) {
    // Builds the world before the loop, so that the first opening's time doesn't include it.
    publishWorld();
    size_t entries = 0;
    for (auto _ : state) {
        // The state is destroyed at the end of each iteration, so the time covers its release too.
        auto s = publishWorld().open();
        const std::vector<int> rows = s->visibleRows();
        benchmark::DoNotOptimize(rows.data());
        entries = s->entries().size();
    }
    if (entries != size_t(kShopProducts)) state.SkipWithError("unexpected entry count");
}
BENCHMARK(BM_PublishPage_Open)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PublishPage_SearchKeystroke(benchmark::State& state) {
    auto s = publishWorld().open();
    int i = 0;
    for (auto _ : state) {
        // Alternates between "produit 123" and "produit 12", as a keystroke added or removed
        // would, so the search text changes on each iteration and no filtering repeats the one
        // before.
        s->setSearch(i++ % 2 ? QStringLiteral("produit 12") : QStringLiteral("produit 123"));
        const std::vector<int> rows = s->visibleRows();
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_PublishPage_SearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
