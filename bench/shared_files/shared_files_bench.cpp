// The customer display's feed on a cart change (a 30-line cart: lines priced, settings read,
// JSON, atomic write) and the display's poll of an unchanged live file, each against the bare
// file operation on the same bytes in the same run.
#include "catalogue/produit.h"
#include "clock/clock.h"
#include "customer_display/customer_display_live.h"
#include "customer_display/customer_display_service.h"
#include "customer_display/customer_display_snapshot_keys.h"
#include "platform/key_value_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using docdb::Map;

namespace {

// A larger count lengthens both the priced cart and the file the baselines copy, since they take
// their bytes from the same cart.
constexpr int kLines = 30;

// Lines as the cart keeps them: each product's whole stored map.
QList<Panier> cart() {
    QList<Panier> lines;
    for (int i = 0; i < kLines; ++i) {
        const QString id = QStringLiteral("produit_%1").arg(i);
        Map m{{"nom", QStringLiteral("Riz parfumé %1 kg").arg(i)},
              {"prix_vente", 1000 + i * 250},
              {"prix_achat", 800 + i * 200},
              {"prix_gros", 900 + i * 225},
              {"seuil_gros", 10},
              {"stock", 120},
              {"suivre_stock", true},
              {"code_barres", docdb::Array{QStringLiteral("61100000%1").arg(i, 5, 10, QLatin1Char('0'))}},
              {"categorie", Map{{"id", "c1"}, {"nom", "Céréales"}, {"boutique", Map{{"id", "B1"}}}}},
              {"image", "https://cdn.test/produits/riz.png"}};
        Panier p;
        // Through Produit and back, so the line holds the map in the form Produit itself writes.
        p.produit = Produit::fromJson(id, m).toJson();
        p.quantite = 1 + i % 12;
        lines.push_back(p);
    }
    return lines;
}

// The members' order matters: dir comes first because the paths of storage and store lie in it,
// and it is destroyed last, after everything that uses those paths.
struct Fixture {
    QTemporaryDir dir;
    platform::SystemClock clock;
    platform::DorvikSharedStorage storage{dir.path() + "/shared"};
    std::shared_ptr<CustomerDisplayLive> live = std::make_shared<CustomerDisplayLive>(storage, clock);
    Boutique shop = Boutique::fromJson("B1", Map{{"nom", "Chez Vuz"}, {"devise", "GNF"}, {"entreprise", Map{{"id", "E1"}}}});
    platform::KeyValueStore store{clock};
    std::unique_ptr<CustomerDisplayService> feed;
    QList<Panier> lines = cart();

    Fixture() {
        store.open(dir.path() + "/store");
        storage.writeSync("customer_display_settings", docdb::Value(R"({"welcomeMessage":"Bienvenue","thankYouDurationSeconds":8})"));
        feed = std::make_unique<CustomerDisplayService>(storage, live, store, clock,
                                                        std::make_shared<NoCustomerDisplaySession>());
        // One publish before any timing, so that the live file exists for the benchmarks that read
        // or copy it.
        feed->publishCart(shop, false, lines, 0, 100000);
    }
    ~Fixture() { store.close(); }
    QString livePath() const { return storage.sharedDirectory() + "/" + CustomerDisplaySnapshotKeys::file; }
    // Empty when the file can't be opened, which would show as 0 in the bytes counter.
    QByteArray liveBytes() const {
        QFile f(livePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

void BM_PublishCart30Lines(benchmark::State& state) {
    Fixture f;
    qint64 total = 0;
    // The total rises with each iteration (1, 2, 3...), so no publish repeats the content of the
    // one before.
    for (auto _ : state) f.feed->publishCart(f.shop, false, f.lines, 0, ++total);
    state.counters["bytes"] = double(f.liveBytes().size());
}

void BM_Baseline_TruncateWrite30Lines(benchmark::State& state) {
    Fixture f;
    // Read before the loop, so the timed part is only the writing of these bytes, to a path of its
    // own beside the live file.
    const QByteArray bytes = f.liveBytes();
    const QString path = f.dir.path() + "/plain_live";
    for (auto _ : state) {
        QFile out(path);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
        out.close();
    }
    state.counters["bytes"] = double(bytes.size());
}

void BM_RefreshFromDisk_Unchanged(benchmark::State& state) {
    Fixture f;
    // A reader of its own, apart from the f.live that the feed was given. Its first refresh,
    // outside the loop, meets the published file, so the timed ones find nothing new.
    CustomerDisplayLive display(f.storage, f.clock);
    display.refreshFromDisk();
    for (auto _ : state) display.refreshFromDisk();
}

void BM_Baseline_ReadBytes(benchmark::State& state) {
    Fixture f;
    const QString path = f.livePath();
    for (auto _ : state) {
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        // Keeps the compiler from dropping a read whose result nobody uses.
        benchmark::DoNotOptimize(in.readAll());
    }
}

}  // namespace

BENCHMARK(BM_PublishCart30Lines);
BENCHMARK(BM_Baseline_TruncateWrite30Lines);
BENCHMARK(BM_RefreshFromDisk_Unchanged);
BENCHMARK(BM_Baseline_ReadBytes);
