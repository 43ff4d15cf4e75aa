// One query read again, as a list or a balance is after each commit, over 100, 1,000 and 10,000
// documents of about 1.6 kB (a supplier's deliveries with their lines and payment entries):
// the time per document of each against the 100's, measured in the same benchmark; beside it,
// raw SQLite reading the same rows (the document's bytes copied out, two columns summed), to
// tell what reading ten thousand documents costs any store.
#include "fixtures.h"

#include "bench_figures.h"
#include "bench_process.h"
#include "docdb/local_client.h"
#include "docdb/value_codec.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QElapsedTimer>

using namespace docdb;
using namespace bench;

namespace {

const int kSizes[] = {100, 1000, 10000};

QString supplierOf(int n) { return QStringLiteral("f%1").arg(n); }

Map delivery(int n, int i) {
    const Map user{{"id", "U1"}, {"nom", "Awa Camara"}, {"email", "awa@dorvik.test"}, {"role", "Gerant"}, {"telephone", "620000000"}};
    Array lignes, paiements;
    for (int k = 0; k < 3; ++k)
        lignes.push_back(Value(Map{{"produit", Map{{"id", QStringLiteral("p%1").arg(i * 3 + k)}, {"nom", QStringLiteral("Article livré %1").arg(k)},
                                                   {"prix_achat", 1200 + k}}},
                                   {"quantite", 10 + k}, {"prix_unitaire", 1200 + k}, {"total", (10 + k) * (1200 + k)}}));
    for (int k = 0; k < 2; ++k)
        paiements.push_back(Value(Map{{"montant", 5000 + k}, {"methode", "Cash"}, {"date", "2026-06-01T10:00:00"},
                                      {"utilisateur", user}, {"supprime", false}}));
    return Map{{"numero", QStringLiteral("LIV-%1-%2").arg(n).arg(i)},
               {"date", "2026-06-01T10:00:00"},
               {"date_only", 20260601},
               {"fournisseur_id", supplierOf(n)},
               {"fournisseur_nom", "Fournisseur " + supplierOf(n)},
               {"boutique", Map{{"id", "B1"}, {"nom", "Boutique B1"}, {"entreprise", Map{{"id", "E1"}}}}},
               {"utilisateur", user},
               {"lignes", lignes},
               {"paiements", paiements},
               {"total", 40000 + i},
               {"montant_paye", 10001},
               {"montant_restant", 30000 + i},
               {"supprime", false}};
}

struct Store {
    std::shared_ptr<LocalClient> client;
    sqlite3* raw = nullptr;
    sqlite3_stmt* rawRead = nullptr;
    Store() {
        sqlite3_open((workDir() + "/read_cache_raw.sqlite").toUtf8().constData(), &raw);
        sqlite3_exec(raw,
                     // The engine's own page cache and file mapping: the same memory for the rows.
                     "PRAGMA journal_mode=WAL; PRAGMA cache_size=-65536; PRAGMA mmap_size=268435456;"
                     " CREATE TABLE IF NOT EXISTS rows(id TEXT PRIMARY KEY, fournisseur TEXT, total INT, restant INT, data BLOB);"
                     " CREATE INDEX IF NOT EXISTS rows_f ON rows(fournisseur); BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(raw, "INSERT OR REPLACE INTO rows VALUES(?1, ?2, ?3, ?4, ?5)", -1, &insert, nullptr);
        for (int n : kSizes)
            for (int i = 0; i < n; ++i) {
                const Map d = delivery(n, i);
                const QByteArray id = QStringLiteral("%1_%2").arg(supplierOf(n)).arg(i).toUtf8(), f = supplierOf(n).toUtf8(),
                                 data = codec::encodeDocument(d);
                sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 2, f.constData(), int(f.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(insert, 3, d.value("total").toInt());
                sqlite3_bind_int64(insert, 4, d.value("montant_restant").toInt());
                sqlite3_bind_blob(insert, 5, data.constData(), int(data.size()), SQLITE_TRANSIENT);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
        sqlite3_finalize(insert);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(raw, "SELECT total, restant, data FROM rows WHERE fournisseur=?1", -1, &rawRead, nullptr);
        client = LocalClient::open(workDir() + "/read_cache_docdb.sqlite", benchProcess().clock());
        client->declareIndexedFields("livraisons", {"fournisseur_id"});
        for (int n : kSizes) {
            std::vector<Write> writes;
            for (int i = 0; i < n; ++i) {
                writes.push_back(Write{Write::Kind::Set, QStringLiteral("livraisons/%1_%2").arg(supplierOf(n)).arg(i), delivery(n, i), {}});
                if (writes.size() == 500) sync(client->commit(std::exchange(writes, {}), newOperationId()));
            }
            if (!writes.empty()) sync(client->commit(std::move(writes), newOperationId()));
        }
    }
    static Store& get() {
        static Store s;
        return s;
    }
    // The supplier's documents and the sums a balance takes of them.
    qint64 read(int n) {
        QuerySpec q;
        q.collectionPath = "livraisons";
        q.filters = {Filter{"fournisseur_id", Filter::Op::Eq, supplierOf(n)}};
        const QuerySnapshot snap = sync(client->getQuery(q, Source::Default));
        qint64 sum = 0;
        for (const DocumentSnapshot& d : snap.docs()) sum += d.get("total").toInt() + d.get("montant_restant").toInt();
        if (snap.size() != n) throw std::runtime_error("short read");
        return sum;
    }
    // The same rows, each document's bytes copied out as the engine's read copies them.
    qint64 readRaw(int n) {
        const QByteArray f = supplierOf(n).toUtf8();
        sqlite3_bind_text(rawRead, 1, f.constData(), int(f.size()), SQLITE_TRANSIENT);
        qint64 sum = 0, rows = 0;
        while (sqlite3_step(rawRead) == SQLITE_ROW) {
            const QByteArray data(static_cast<const char*>(sqlite3_column_blob(rawRead, 2)), sqlite3_column_bytes(rawRead, 2));
            benchmark::DoNotOptimize(data.constData());
            sum += sqlite3_column_int64(rawRead, 0) + sqlite3_column_int64(rawRead, 1);
            ++rows;
        }
        sqlite3_reset(rawRead);
        if (rows != n) throw std::runtime_error("short raw read");
        return sum;
    }
};

double microsPerDocument(int n, int times, bool raw = false) {
    Store& s = Store::get();
    std::vector<double> each;
    QElapsedTimer t;
    for (int k = 0; k < times; ++k) {
        t.start();
        benchmark::DoNotOptimize(raw ? s.readRaw(n) : s.read(n));
        each.push_back(double(t.nsecsElapsed()) / 1e3 / n);
    }
    return median(each);
}

// ratio: this size's time per document over the 100 documents' (read again twenty times
// before this size is timed), in the same benchmark; raw_ratio the same for raw SQLite.
void BM_ReadAgain_PerDocument(benchmark::State& state) {
    const int n = int(state.range(0));
    Store::get().read(n);
    const double base = microsPerDocument(100, 20);
    Store::get().read(n);
    std::vector<double> each;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        benchmark::DoNotOptimize(Store::get().read(n));
        each.push_back(double(t.nsecsElapsed()) / 1e3 / n);
    }
    state.counters["us_per_doc"] = median(each);
    state.counters["base_us_per_doc"] = base;
    state.counters["ratio"] = median(each) / base;
    // Raw SQLite's own growth over the same sizes, after the engine's iterations.
    const double rawBase = microsPerDocument(100, 20, true);
    const double rawN = microsPerDocument(n, std::max(3, 20000 / n), true);
    state.counters["raw_us_per_doc"] = rawN;
    state.counters["raw_ratio"] = rawN / rawBase;
}
BENCHMARK(BM_ReadAgain_PerDocument)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
