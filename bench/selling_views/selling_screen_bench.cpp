// The whole selling screen in the busy shop at closing time (50,000 products in 200 categories,
// a year of orders, today's session open), and beside it in fresh shops of 100,000 products
// (200 categories) and of 500, each fresh pair in the same run:
// - first paint: from opening the screen to the first painted frame that shows the category bar
//   and the first category's first page, with the screen's own caches cold;
// - a sale committed while the screen is open (categories stream, product panel, cash watch),
//   until the event loop is idle again: in the busy shop a checkout sale through the sale
//   core's writer, in the fresh shops its batch written by hand.
#include "busy_shop.h"
#include "bench_process.h"
#include "busy_shop_clock.h"
#include "cash/caisse.h"
#include "docdb/database.h"
#include "docdb/json.h"
#include "foundation/local_keys.h"
#include "foundation/navigator.h"
#include "platform/key_value_store.h"
#include "selling/catalogue_area_state.h"
#include "selling/ui/catalogue_area_view.h"
#include "selling/ui/category_produits_panel.h"
#include "selling/ui/selling_page.h"
#include "selling/selling_stand_ins.h"
#include "session/boutique.h"
#include "session/utilisateur.h"
#include "ui/toast_layer.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "session/session_user_source.h"

#include <memory>

using docdb::Map;
using docdb::Value;

// The catalogue and category documents of both fresh shops come from the catalogue-half
// benchmarks, which make their database the process's.
void ensureSellingShops();
// The pictures come from a scripted server, never the network.
void ensureSellingThumbnails();

namespace {

// The selling context over the bench process's services.
inline SellingContext benchSellingContext() {
    BenchProcess& p = benchProcess();
    return selling_fixture::processSellingContext(p.db(), p.store(), p.clock(), p.guard(), p.country(), p.http());
}

struct NoNavigator : Navigator {
    void push(const QString&, const docdb::Map& = {}) override {}
    void replaceAll(const QString&, const docdb::Map& = {}) override {}
    void back() override {}
};

struct Session {
    QTemporaryDir dir;
    Session() {
        QDir().mkpath(dir.path() + QStringLiteral("/kv"));
        benchProcess().store().open(dir.path() + QStringLiteral("/kv"));
        const Utilisateur cashier = Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Awa"}});
        benchProcess().store().write(LocalKeys::user, QString::fromUtf8(docdb::json::write(Value(cashier.toJson()))));
        benchProcess().store().flush();
    }
};
Session& session() {
    static Session s;
    return s;
}

Boutique shopOf(bool big) {
    const QString id = big ? QStringLiteral("big") : QStringLiteral("small");
    const docdb::DocumentSnapshot doc = QCoro::waitFor(benchProcess().db().collection("boutiques").doc(id).get());
    return Boutique::fromJson(id, doc.data());
}

bool painted(SellingPage& page) {
    return !page.catalogue().categories().isEmpty() && page.catalogueView() && page.catalogueView()->panel() &&
           page.catalogueView()->panel()->rowCount() > 0;
}

// Runs the event loop until the queue holds nothing more for a few turns.
void idle() {
    for (int i = 0; i < 3; ++i) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

bool waitFor(const std::function<bool()>& done, int limitMs = 120000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A copy of the busy shop as the process's database, the clock on its last day and today's
// session this till's, for as long as it is held.
struct BusyScreenShop {
    BusyShopClockScope clock;
    BusyShop copy;
    std::shared_ptr<docdb::LocalClient> client = copy.open();
    Boutique shop;
    bool open = false;
    BusyScreenShop() {
        ensureSellingThumbnails();
        session();
        benchProcess().useDatabase(client);
        const docdb::DocumentSnapshot doc = QCoro::waitFor(benchProcess().db().collection("boutiques").doc(BusyShop::shopId).get());
        shop = Boutique::fromJson(BusyShop::shopId, doc.data());
        open = QCoro::waitFor(Caisse::openDailyCashRegister(shop, 0, benchSellingContext().cash)).has_value();
    }
    ~BusyScreenShop() {
        Caisse::clearLocalSession(benchSellingContext().cash);
        benchProcess().useDatabase(nullptr);
    }
};

void firstPaint(benchmark::State& state, const Boutique& shop) {
    NoNavigator nav;
    ToastCenter toasts(benchProcess().clock());
    QImage frame;
    for (auto _ : state) {
        auto page = std::make_unique<SellingPage>(SellingArgs{shop}, nav, benchSellingContext(), selling_fixture::processStandInNeighbours(benchSellingContext()),
                                                  toasts);
        page->resize(1280, 800);
        page->show();
        if (!waitFor([&] { return painted(*page); })) {
            state.SkipWithError("the first page never showed");
            break;
        }
        frame = page->grab().toImage();
        benchmark::DoNotOptimize(frame.constBits());
        state.PauseTiming();
        page.reset();
        idle();
        state.ResumeTiming();
    }
}

void BM_SellingScreen_FirstPaint_BusyShop(benchmark::State& state) {
    const BusyScreenShop busy;
    if (!busy.open) {
        state.SkipWithError("today's session did not open");
        return;
    }
    firstPaint(state, busy.shop);
}
BENCHMARK(BM_SellingScreen_FirstPaint_BusyShop)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg 0: the small fresh shop, 1: the large one.
void BM_SellingScreen_FirstPaint_Fresh(benchmark::State& state) {
    ensureSellingShops();
    ensureSellingThumbnails();
    session();
    firstPaint(state, shopOf(state.range(0) == 1));
}
BENCHMARK(BM_SellingScreen_FirstPaint_Fresh)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The screen of shop open, then each iteration's sale committed by sell(n) until idle.
void saleCommitted(benchmark::State& state, const Boutique& shop, const std::function<void(int)>& sell) {
    NoNavigator nav;
    ToastCenter toasts(benchProcess().clock());
    auto page = std::make_unique<SellingPage>(SellingArgs{shop}, nav, benchSellingContext(), selling_fixture::processStandInNeighbours(benchSellingContext()),
                                                  toasts);
    page->resize(1280, 800);
    page->show();
    if (!waitFor([&] { return painted(*page); })) {
        state.SkipWithError("the screen never showed");
        return;
    }
    idle();
    int n = 0;
    for (auto _ : state) {
        sell(n++);
        idle();
    }
    page.reset();
    idle();
}

// Three products of the first category sold at the checkout, one of each, through the writer.
void BM_SellingScreen_SaleCommitted_BusyShop(benchmark::State& state) {
    const BusyScreenShop busy;
    if (!busy.open) {
        state.SkipWithError("today's session did not open");
        return;
    }
    QList<Panier> lines;
    for (int k = 0; k < 3; ++k) {
        const int i = k * BusyShop::kCategories;  // product i is in category i % kCategories
        Map produit = QCoro::waitFor(benchProcess().db().collection("produits").doc(BusyShop::productId(i)).get()).data();
        produit.insert("id", BusyShop::productId(i));
        Panier line;
        line.id = QStringLiteral("l%1").arg(k);
        line.conditionnement = produit.value("conditionnements").toArray().front().toMap();
        line.produit = std::move(produit);
        line.quantite = 1;
        lines.push_back(line);
    }
    const SaleWrite writer = benchSellingContext().saleWrite({});
    SaleWrite::Questions questions;
    QString refusal;
    saleCommitted(state, busy.shop, [&](int n) {
        try {
            if (!QCoro::waitFor(writer.commit(BusyShop::checkoutSale(lines, benchProcess().clock().now(), BusyShop::kOrders + 1 + n),
                                              questions)))
                refusal = QStringLiteral("no sale saved");
        } catch (const std::exception& e) {
            refusal = QString::fromUtf8(e.what());
        }
    });
    if (!refusal.isEmpty()) state.SkipWithError(refusal.toStdString().c_str());
}
BENCHMARK(BM_SellingScreen_SaleCommitted_BusyShop)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg 0: the small fresh shop, 1: the large one. Three lines of the first category: their stock
// down by one, and the order itself.
void BM_SellingScreen_SaleCommitted_Fresh(benchmark::State& state) {
    ensureSellingShops();
    ensureSellingThumbnails();
    session();
    const bool big = state.range(0) == 1;
    const Boutique shop = shopOf(big);
    saleCommitted(state, shop, [&](int n) {
        docdb::Database& db = benchProcess().db();
        docdb::WriteBatch batch = db.batch();
        for (int k = 0; k < 3; ++k)
            batch.update(db.collection("produits").doc(QStringLiteral("%1_%2").arg(shop.id).arg(k * (big ? 200 : 10))),
                         Map{{"stock", docdb::FieldValue::increment(-1)}});
        batch.set(db.collection("commandes").doc(QStringLiteral("bench_%1_%2").arg(shop.id).arg(n)),
                  Map{{"numero_commande", QString::number(n + 1)}, {"montant_total", 3000}, {"boutique", Map{{"id", shop.id}}}});
        QCoro::waitFor(batch.commit());
    });
}
BENCHMARK(BM_SellingScreen_SaleCommitted_Fresh)->Arg(0)->Arg(1)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
