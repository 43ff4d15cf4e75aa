// The selling screen's three costs that grow with the shop: a scan into a 30-line cart with the
// shop's offline product cache in the local store (the busy shop's 50,000 products; beside it
// fresh shops of 500 and 100,000, flush to disk included), the memory of the search list against
// the JSON text of its products, and saving a paid 20-line restaurant order against the bare
// commit of its writes (in the busy shop turned restaurant, and in a fresh one).
#include "cash/caisse.h"
#include "bench_process.h"
#include "catalogue/offline_produit_cache.h"
#include "catalogue/produit_search_list.h"
#include "app_indexes/application_indexes.h"
#include "docdb/database.h"
#include "docdb/json.h"
#include "docdb/local_client.h"
#include "foundation/local_keys.h"
#include "foundation/navigator.h"
#include "foundation/write_guard_service.h"
#include "orders/local_panier.h"
#include "platform/key_value_store.h"
#include "selling/selling_controller.h"
#include "selling/selling_neighbours.h"
#include "selling/selling_stand_ins.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <valgrind/callgrind.h>

#include "busy_shop.h"
#include "busy_shop_clock.h"

#include "session/session_user_source.h"

#include <memory>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// The selling context over the bench process's services.
inline SellingContext benchSellingContext() {
    BenchProcess& p = benchProcess();
    return selling_fixture::processSellingContext(p.db(), p.store(), p.clock(), p.guard(), p.country(), p.http());
}

const QString kShop = QStringLiteral("B1");

struct NoNavigator : Navigator {
    void push(const QString&, const docdb::Map& = {}) override {}
    void replaceAll(const QString&, const docdb::Map& = {}) override {}
    void back() override {}
};

QString ean13(qint64 n) {
    const QString body = QStringLiteral("20") + QString::number(n).rightJustified(10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += body[i].digitValue() * (i % 2 ? 3 : 1);
    return body + QString::number((10 - sum % 10) % 10);
}

Produit product(int i, bool tracked) {
    const QString nom = QStringLiteral("Article %1 %2").arg(i % 2 ? QStringLiteral("coton") : QStringLiteral("savon")).arg(i);
    Map m{{"nom", nom},
                {"suivre_stock", tracked},
                {"stock", 1000000},
                {"prix_vente", 1000 + i % 500},
                {"prix_achat", 700 + i % 500},
                {"categorie", Map{{"id", QStringLiteral("c%1").arg(i % 20)}, {"nom", "Rayon"}, {"boutique", Map{{"id", kShop}}}}},
                {"image", "dorvik-asset://images/produits/default.jpg"},
                {"conditionnements", Array{}},
                {"code_barres", Array{Value(ean13(i))}}};
    // A third sold by the piece and by the carton, as in the busy shop.
    if (i % 3 == 0)
        m.insert("conditionnements",
                 Array{Map{{"id", QStringLiteral("u%1").arg(i)}, {"nom", "Pièce"}, {"quantite", 1}, {"prix_vente", 1000 + i % 500}},
                       Map{{"id", QStringLiteral("c%1").arg(i)}, {"nom", "Carton"}, {"quantite", 12}, {"prix_vente", 11 * (1000 + i % 500)}}});
    return Produit::fromJson(QStringLiteral("p%1").arg(i, 6, 10, QLatin1Char('0')), m);
}

Boutique shop(const QString& type) {
    return Boutique::fromJson(kShop, Map{{"id", kShop}, {"nom", "Chez Vuz"}, {"caisse", true}, {"type_activite", type},
                                         {"entreprise", Map{{"id", "E1"}}}});
}

enum class Start { Fresh, BusyShop };

// One device: its local store and database files in a temporary folder, a signed-in cashier.
// In the busy shop: a copy of its store, its cashier, the process clock on its last day.
struct Device {
    std::unique_ptr<BusyShopClockScope> busyClock;
    std::unique_ptr<BusyShop> busy;
    QTemporaryDir dir;
    std::shared_ptr<docdb::LocalClient> client;
    explicit Device(bool fileDatabase, Start start = Start::Fresh) {
        if (start == Start::BusyShop) {
            busyClock = std::make_unique<BusyShopClockScope>();
            busy = std::make_unique<BusyShop>();
        }
        QDir().mkpath(dir.path() + QStringLiteral("/kv"));
        benchProcess().store().open(dir.path() + QStringLiteral("/kv"));
        if (busy) {
            client = busy->open();
        } else {
            client = fileDatabase ? docdb::LocalClient::open(dir.path() + QStringLiteral("/db.sqlite"), benchProcess().clock())
                                  : docdb::LocalClient::openInMemory(benchProcess().clock());
            declareApplicationIndexes(*client);
        }
        benchProcess().useDatabase(client);
        const Utilisateur cashier = busy ? BusyShop::cashier() : Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Awa"}});
        benchProcess().store().write(LocalKeys::user,
                                                  QString::fromUtf8(docdb::json::write(Value(cashier.toJson()))));
        benchProcess().store().flush();
    }
    ~Device() {
        benchProcess().store().close();
        benchProcess().useDatabase(nullptr);
    }
};

// ---- Scan to cart ----

struct ScanFixture {
    int count = 0;
    std::unique_ptr<Device> device;
    NoNavigator nav;
    std::unique_ptr<SellingController> controller;
    std::vector<QString> codes;  // the cart's 30 products
};

Boutique storedShop() {
    return Boutique::fromJson(BusyShop::shopId, QCoro::waitFor(Boutique::find(benchProcess().db(), BusyShop::shopId).get()).data());
}

// count: the products of a fresh shop; 0: the busy shop, its cache read from its store as the
// till fetches it.
std::unique_ptr<ScanFixture> scanFixture(int count) {
    auto f = std::make_unique<ScanFixture>();
    std::vector<Produit> all;
    if (count > 0) {
        f->device = std::make_unique<Device>(false);
        all.reserve(size_t(count));
        for (int i = 0; i < count; ++i) all.push_back(product(i, false));
        OfflineProduitCache::save(benchProcess().store(), benchProcess().clock(), kShop, all);
    } else {
        f->device = std::make_unique<Device>(true, Start::BusyShop);
        all = QCoro::waitFor(OfflineProduitCache::loadOrFetch(benchProcess().guard(), benchProcess().db(), benchProcess().store(),
                                                                    benchProcess().clock(), BusyShop::shopId));
        count = int(all.size());
    }
    f->count = count;
    benchProcess().store().flush();
    const Boutique at = f->device->busy ? storedShop() : shop(QStringLiteral("Commerce"));
    f->controller = std::make_unique<SellingController>(SellingArgs{at}, f->nav, benchSellingContext(),
                                                        selling_fixture::processStandInNeighbours(benchSellingContext()));
    QCoro::waitFor(f->controller->ensureSearchProduitsLoaded());
    // Thirty lines spread over the catalogue.
    for (int k = 0; k < 30; ++k) {
        const Produit& p = all[size_t(k) * size_t(count) / 30];
        f->codes.push_back(p.codeBarres.front().toString());
        QCoro::waitFor(f->controller->addOrRemoveItemInCart(p, p.primaryConditionnement()));
    }
    benchProcess().store().flush();
    // The fixture's own copy of the catalogue goes before the warm-up: freed after it, its
    // million small blocks (a busy shop's products with their search prefixes) waited for the
    // allocator to sort them at the first timed scan.
    std::vector<Produit>().swap(all);
    // Warm-up: the first changes after the cache was written pay for settling the store's file
    // and the heap the load left behind; the benchmark measures the till's steady state.
    for (int k = 0; k < 200; ++k) {
        const auto found = QCoro::waitFor(f->controller->findProduitByBarcode(f->codes[size_t(k) % 30]));
        if (found) QCoro::waitFor(f->controller->addOrRemoveItemInCart(*found, found->primaryConditionnement()));
        benchProcess().store().flush();
    }
    return f;
}

void scanToCart(benchmark::State& state, int count) {
    // Built for the one run of the benchmark (fixed iterations), gone before the next.
    const std::unique_ptr<ScanFixture> fixture = scanFixture(count);
    ScanFixture& f = *fixture;
    if (f.controller->searchList().size() != f.count || f.controller->panier().size() != 30) {
        state.SkipWithError("fixture not loaded");
        return;
    }
    size_t k = 0;
    // Under valgrind --tool=callgrind --instr-atstart=no, the scans alone are counted (no-ops
    // otherwise): instructions do not vary with the machine's load.
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state) {
        const std::optional<Produit> found = QCoro::waitFor(f.controller->findProduitByBarcode(f.codes[k++ % 30]));
        if (!found) {
            state.SkipWithError("scan found nothing");
            break;
        }
        QCoro::waitFor(f.controller->addOrRemoveItemInCart(*found, found->primaryConditionnement()));
        benchProcess().store().flush();
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    state.counters["lines"] = double(f.controller->panier().size());
}

void BM_ScanToCart_BusyShop(benchmark::State& state) { scanToCart(state, 0); }
BENCHMARK(BM_ScanToCart_BusyShop)->Iterations(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The argument: the fresh shop's products.
void BM_ScanToCart_Fresh(benchmark::State& state) { scanToCart(state, int(state.range(0))); }
BENCHMARK(BM_ScanToCart_Fresh)->Arg(500)->Arg(100000)->Iterations(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The search list's memory ----

void BM_SearchListMemory(benchmark::State& state) {
    const int count = int(state.range(0));
    std::vector<Produit> all;
    all.reserve(size_t(count));
    double jsonBytes = 0;
    for (int i = 0; i < count; ++i) {
        all.push_back(product(i, i % 3 == 0));
        jsonBytes += double(docdb::json::write(Value(all.back().toJson())).size());
    }
    // The arena's chunks in use and the blocks glibc maps on their own: a list's large buffers
    // (its text and arrays) are of the second kind and the arena alone misses them.
    const auto heapInUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    double listBytes = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = heapInUse();
        auto list = std::make_unique<ProduitSearchList>();
        list->assign(all);
        listBytes = double(heapInUse() - before);
        benchmark::DoNotOptimize(list->size());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["list_MB"] = listBytes / 1e6;
    state.counters["json_MB"] = jsonBytes / 1e6;
    state.counters["ratio"] = listBytes / jsonBytes;
}
BENCHMARK(BM_SearchListMemory)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// ---- A paid restaurant order ----

// busy: the busy shop's copy, its shop made a restaurant and 20 of its products in the order;
// else a fresh restaurant holding only those 20.
void restaurantPaidSave(benchmark::State& state, bool busy) {
    Device device(true, busy ? Start::BusyShop : Start::Fresh);
    Boutique resto = shop(QStringLiteral("Restauration"));
    if (busy) {
        Map doc = BusyShop::shopDocument();
        doc.insert("type_activite", "Restauration");
        resto = Boutique::fromJson(BusyShop::shopId, doc);
    }
    QCoro::waitFor(Boutique::find(benchProcess().db(), kShop).set(resto.toDocumentJson()));
    std::vector<Produit> lines;
    if (busy) {
        for (const Panier& line : BusyShop::cart(benchProcess().db(), 20))
            lines.push_back(Produit::fromJson(line.produit.value("id").toString(), line.produit));
    } else {
        for (int i = 0; i < 20; ++i) {
            lines.push_back(product(i, true));
            QCoro::waitFor(benchProcess().db().collection("produits").doc(lines.back().id).set(lines.back().toJson()));
        }
    }
    if (!QCoro::waitFor(Caisse::openDailyCashRegister(resto, 0, benchSellingContext().cash))) {
        state.SkipWithError("no cash session");
        return;
    }
    SellingNeighbours neighbours = selling_fixture::processStandInNeighbours(benchSellingContext());
    CheckoutPorts& ports = neighbours.checkout;
    ports.showPaymentModal = [](PaymentModalRequest r, PaymentAction pay) -> QCoro::Task<void> {
        QCoro::Task<void> paid = pay(r.amount, QStringLiteral("Espèces"), std::nullopt);
        co_await paid;
    };

    qint64 commitNs = 0;
    int commits = 0;
    SellingScreenHooks hooks;
    hooks.commitBatch = [&commitNs, &commits](docdb::WriteBatch batch, QString) -> QCoro::Task<bool> {
        QElapsedTimer t;
        t.start();
        QCoro::Task<void> commit = batch.commit();
        co_await commit;
        commitNs += t.nsecsElapsed();
        ++commits;
        co_return true;
    };
    QString refusal;
    hooks.errorToast = [&refusal](QString, QString text) { refusal = text; };
    hooks.bottomNotice = [&refusal](QString, QString text) { refusal = text; };
    NoNavigator nav;
    SellingController c(SellingArgs{resto}, nav, benchSellingContext(), neighbours, hooks);
    QCoro::waitFor(c.startAndWait());
    QElapsedTimer whole;
    qint64 wholeNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const Produit& p : lines) QCoro::waitFor(c.addOrRemoveItemInCart(p, p.primaryConditionnement()));
        state.ResumeTiming();
        whole.start();
        QCoro::waitFor(c.onOrderPress());
        wholeNs += whole.nsecsElapsed();
    }
    if (commits != int(state.iterations())) {
        const std::string why = ("an order was not saved: " + refusal).toStdString();
        state.SkipWithError(why.c_str());
        return;
    }
    state.counters["save_ms"] = double(wholeNs) / 1e6 / double(commits);
    state.counters["commit_ms"] = double(commitNs) / 1e6 / double(commits);
    state.counters["ratio"] = double(wholeNs) / double(commitNs);
}

void BM_RestaurantPaidSave_BusyShop(benchmark::State& state) { restaurantPaidSave(state, true); }
BENCHMARK(BM_RestaurantPaidSave_BusyShop)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RestaurantPaidSave_Fresh(benchmark::State& state) { restaurantPaidSave(state, false); }
BENCHMARK(BM_RestaurantPaidSave_Fresh)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
