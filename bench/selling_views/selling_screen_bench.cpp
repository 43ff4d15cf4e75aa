// The whole selling screen in a shop of 100,000 products (200 categories) against one of 500,
// each pair in the same run:
// - first paint: from opening the screen to the first painted frame that shows the category bar
//   and the first category's first page, with the screen's own caches cold;
// - a sale committed while the screen is open (categories stream, product panel, cash watch),
//   until the event loop is idle again.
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

// The catalogue and category documents of both shops come from the catalogue-half benchmarks.
void ensureSellingShops();
// The pictures come from a scripted server, never the network.
void ensureSellingThumbnails();

namespace {

struct NoNavigator : Navigator {
    void push(const QString&, const docdb::Map& = {}) override {}
    void replaceAll(const QString&, const docdb::Map& = {}) override {}
    void back() override {}
};

struct Session {
    QTemporaryDir dir;
    Session() {
        QDir().mkpath(dir.path() + QStringLiteral("/kv"));
        platform::KeyValueStore::instance().open(dir.path() + QStringLiteral("/kv"));
        const Utilisateur cashier = Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Awa"}});
        platform::KeyValueStore::instance().write(LocalKeys::user, QString::fromUtf8(docdb::json::write(Value(cashier.toJson()))));
        platform::KeyValueStore::instance().flush();
    }
};
Session& session() {
    static Session s;
    return s;
}

Boutique shopOf(bool big) {
    const QString id = big ? QStringLiteral("big") : QStringLiteral("small");
    const docdb::DocumentSnapshot doc = QCoro::waitFor(docdb::Database::instance().collection("boutiques").doc(id).get());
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

// Arg 0: the small shop, 1: the large one.
void BM_SellingScreen_FirstPaint(benchmark::State& state) {
    ensureSellingShops();
    ensureSellingThumbnails();
    session();
    const Boutique shop = shopOf(state.range(0) == 1);
    NoNavigator nav;
    QImage frame;
    for (auto _ : state) {
        auto page = std::make_unique<SellingPage>(SellingArgs{shop}, nav, selling_fixture::processSellingContext(), selling_fixture::processStandInNeighbours(),
                                                  ToastCenter::instance());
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
BENCHMARK(BM_SellingScreen_FirstPaint)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SellingScreen_SaleCommitted(benchmark::State& state) {
    ensureSellingShops();
    ensureSellingThumbnails();
    session();
    const bool big = state.range(0) == 1;
    const Boutique shop = shopOf(big);
    NoNavigator nav;
    auto page = std::make_unique<SellingPage>(SellingArgs{shop}, nav, selling_fixture::processSellingContext(), selling_fixture::processStandInNeighbours(),
                                                  ToastCenter::instance());
    page->resize(1280, 800);
    page->show();
    if (!waitFor([&] { return painted(*page); })) {
        state.SkipWithError("the screen never showed");
        return;
    }
    idle();
    docdb::Database& db = docdb::Database::instance();
    int n = 0;
    for (auto _ : state) {
        // Three lines of the first category: their stock down by one, and the order itself.
        docdb::WriteBatch batch = db.batch();
        for (int k = 0; k < 3; ++k)
            batch.update(db.collection("produits").doc(QStringLiteral("%1_%2").arg(shop.id).arg(k * (big ? 200 : 10))),
                         Map{{"stock", docdb::FieldValue::increment(-1)}});
        batch.set(db.collection("commandes").doc(QStringLiteral("bench_%1_%2").arg(shop.id).arg(n++)),
                  Map{{"numero_commande", QString::number(n)}, {"montant_total", 3000}, {"boutique", Map{{"id", shop.id}}}});
        QCoro::waitFor(batch.commit());
        idle();
    }
    page.reset();
    idle();
}
BENCHMARK(BM_SellingScreen_SaleCommitted)->Arg(0)->Arg(1)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
