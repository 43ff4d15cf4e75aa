// The product list page, offscreen at 1280 × 800, in a shop of 100,000 products (Arg 1) against
// one of 500 built the same way (Arg 0), and against the engine's bare first page painted as
// table rows by the page's own painter:
// - first paint: constructing the page in the table view (or the grid) until a frame holds the
//   first page's rows;
// - a keystroke: "ri" becoming "riz" in the search field until a frame holds the new first page;
//   the same under the stock filter "stock_alert" with a category chosen;
// - a scan: a product's code put in the search field until a frame holds that product.
// Products have two-word names, one in a hundred a barcode, a third track stock with thresholds,
// some expire, 50 categories, and all carry the placeholder picture, decoded once before the runs.
#include "app_indexes/application_indexes.h"
#include "bench_process.h"
#include "catalogue/barcode_integrity.h"
#include "catalogue/produit_filters.h"
#include "catalogue/produit_image_loader.h"
#include "catalogue/produit_keys.h"
#include "docdb/database.h"
#include "docdb/local_client.h"
#include "foundation/local_keys.h"
#include "foundation/navigator.h"
#include "foundation/search_terms.h"
#include "foundation/write_guard_service.h"
#include "platform/key_value_store.h"
#include "product_list/ui/produit_page.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "ui/low_memory_config.h"
#include "ui/toast_layer.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

using namespace docdb;
namespace K = ProduitKeys;

namespace {

const char* kFirst[] = {"Riz", "Rizotto", "Huile", "Sucre", "Lait", "Café", "Thé", "Savon", "Farine", "Ricola",
                        "Sel", "Tomate", "Oignon", "Piment", "Biscuit", "Yaourt", "Beurre", "Pâtes", "Sardine", "Jus"};
const char* kSecond[] = {"blanc", "parfumé", "rouge", "local", "importé", "fin", "gros", "doux", "extra", "royal",
                         "bio", "frais", "noir", "vert", "léger", "entier", "moulu", "sec", "pur", "classique"};

// The UPC-A of product i: "2", its number on ten digits and the check digit; products store
// it as the EAN-13 with a leading zero, and the bench searches the UPC-A.
QString upcOf(int i) {
    const QString eleven = QStringLiteral("2%1").arg(i, 10, 10, QLatin1Char('0'));
    for (int check = 0; check < 10; ++check)
        if (BarcodeIntegrity::isValid13(QStringLiteral("0") + eleven + QString::number(check))) return eleven + QString::number(check);
    return eleven;
}

Map productMap(const QString& shop, int i) {
    const QString nom = QStringLiteral("%1 %2").arg(QString::fromUtf8(kFirst[i % 20]), QString::fromUtf8(kSecond[(i / 20) % 20]));
    Array terms;
    for (const QString& t : SearchTerms::setSearchParam(nom)) terms.push_back(Value(t));
    const QString category = QStringLiteral("%1_c%2").arg(shop).arg(i % 50);
    Map m{{K::nom, nom},
          {K::prixVente, 1000 + (i % 50) * 250},
          {K::prixAchat, 800 + (i % 50) * 200},
          {K::categorie, Map{{"id", category}, {"nom", QStringLiteral("Rayon %1").arg(i % 50)}, {"boutique", Map{{"id", shop}}}}},
          {K::image, ProduitDefaults::placeholderImage},
          {K::searchTerme, terms},
          {K::stock, (i / 7) % 40}};
    if (i % 100 == 7) m.insert(K::codeBarres, Array{Value(QStringLiteral("0") + upcOf(i))});
    // A third track their stock with a threshold; some of them expire.
    const bool tracked = i % 3 == 0;
    m.insert(K::suivreStock, tracked);
    if (tracked) m.insert(K::seuilCritique, 5 + i % 6);
    if (tracked && i % 9 == 0) {
        m.insert(K::suivrePeremption, true);
        m.insert(K::prochainePeremption, QStringLiteral("2026-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')));
    }
    return m;
}

struct NoNavigator : Navigator {
    void push(const QString&, const Map& = {}) override {}
    void replaceAll(const QString&, const Map& = {}) override {}
    void back() override {}
};

// The application's window, made once: pages open inside it, as on the root window's stack.
struct Host {
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    Host() {
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(1280, 800);
        window.show();
    }
    std::unique_ptr<ProduitPage> open(ProduitPage* page) {
        layout->addWidget(page);
        page->show();
        return std::unique_ptr<ProduitPage>(page);
    }
    // A frame of the window, painted at once.
    void frame() { window.repaint(); }
};
Host& host() {
    // Never destroyed: a window outliving the application would be torn down after it at exit.
    static Host* h = new Host;
    return *h;
}

struct Shops {
    QTemporaryDir dir;
    std::shared_ptr<LocalClient> client;
    FixedSessionUserSource session;
    NoNavigator nav;
    ProduitImageLoader images{benchProcess().http(), QString()};  // the painted pictures, kept in memory
    ToastCenter toasts{benchProcess().clock()};
    Shops() {
        QDir().mkpath(dir.path() + QStringLiteral("/kv"));
        benchProcess().store().open(dir.path() + QStringLiteral("/kv"));
        qputenv("XDG_CACHE_HOME", (dir.path() + QStringLiteral("/cache")).toUtf8());
        client = LocalClient::open(dir.path() + QStringLiteral("/bench.db"), benchProcess().clock());
        declareApplicationIndexes(*client);
        benchProcess().useDatabase(client);
        Database& db = benchProcess().db();
        // DORVIK_PRODUCTS_BIG=0 leaves the large shop empty: the page's own cost, under valgrind.
        const int bigCount = qEnvironmentVariableIsSet("DORVIK_PRODUCTS_BIG") ? qEnvironmentVariableIntValue("DORVIK_PRODUCTS_BIG") : 100000;
        for (const auto& [shop, count] : {std::pair<QString, int>{QStringLiteral("big"), bigCount}, {QStringLiteral("small"), 500}}) {
            for (int start = 0; start < count; start += WriteBatch::kMaxWrites) {
                WriteBatch batch = db.batch();
                for (int i = start; i < std::min(count, start + WriteBatch::kMaxWrites); ++i)
                    batch.set(db.collection(K::collection).doc(QStringLiteral("%1_%2").arg(shop).arg(i)), productMap(shop, i));
                QCoro::waitFor(batch.commit());
            }
            WriteBatch batch = db.batch();
            for (int c = 0; c < 50; ++c)
                batch.set(db.collection("categories").doc(QStringLiteral("%1_c%2").arg(shop).arg(c)),
                          Map{{"nom", QStringLiteral("Rayon %1").arg(c)}, {"boutique", Map{{"id", shop}}}});
            QCoro::waitFor(batch.commit());
        }
        Utilisateur admin = Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Awa"}});
        session.setUser(admin);
        LocalSession::setSessionUser(benchProcess().store(), admin);
        // The placeholder decoded at the painted sizes, as a device that showed the list once.
        for (int side : {LowMemoryConfig::productThumbnailMemCache, 48, 60})
            QCoro::waitFor(images.thumbnail(ProduitDefaults::placeholderImage, side));
    }
    // Fonts, icons and style sheets loaded once, as a device that has shown any page.
    void warmUp();
    Boutique shop(bool big) const {
        return Boutique::fromJson(big ? QStringLiteral("big") : QStringLiteral("small"), Map{{"nom", big ? "Grande" : "Petite"}, {"devise", "GNF"}, {"entreprise", Map{{"id", "e1"}}}});
    }
    ProduitPageSources sources() {
        return ProduitPageSources{benchProcess().store(), benchProcess().clock(), session, benchProcess().db(), images,
                                  benchProcess().guard(), benchProcess().http()};
    }
};
// Until the list's current query has answered, then one frame of the window.
void untilRowsPainted(ProduitPage& page);

Shops& shops() {
    static Shops s;
    static bool warm = false;
    if (!warm) {
        warm = true;
        s.warmUp();
    }
    return s;
}

void Shops::warmUp() {
    for (const QString& mode : {QStringLiteral("table"), QStringLiteral("grid")}) {
        benchProcess().store().write(LocalKeys::viewTypeArticle, mode);
        auto page = host().open(new ProduitPage(shop(false), false, nav, sources(), toasts));
        untilRowsPainted(*page);
    }
}

void untilRowsPainted(ProduitPage& page) {
    QueryListModel* list = page.state().list();
    while (!list->isLoaded() || list->fetching()) {
        QEventLoop loop;
        QObject::connect(list, &QueryListModel::snapshotApplied, &loop, &QEventLoop::quit);
        QObject::connect(list, &QueryListModel::failed, &loop, &QEventLoop::quit);
        loop.exec();
        if (list->status() == QueryListModel::Status::failed) return;
    }
    host().frame();
}

void openPage(benchmark::State& state, const QString& mode) {
    Shops& s = shops();
    const bool big = state.range(0) == 1;
    benchProcess().store().write(LocalKeys::viewTypeArticle, mode);
    // Under valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no, the timed part
    // alone is counted (no-ops otherwise): instructions do not vary with the machine's load.
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state) {
        CALLGRIND_TOGGLE_COLLECT;
        auto page = host().open(new ProduitPage(s.shop(big), false, s.nav, s.sources(), s.toasts));
        untilRowsPainted(*page);
        CALLGRIND_TOGGLE_COLLECT;
        if (page->state().list()->rowCount() == 0) state.SkipWithError("no rows shown");
        state.PauseTiming();
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void BM_ProductList_FirstPaint_Table(benchmark::State& state) { openPage(state, QStringLiteral("table")); }
BENCHMARK(BM_ProductList_FirstPaint_Table)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProductList_FirstPaint_Grid(benchmark::State& state) { openPage(state, QStringLiteral("grid")); }
BENCHMARK(BM_ProductList_FirstPaint_Grid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// "ri" becomes "riz" in the field; the timing stops at the frame holding the new first page.
void keystroke(benchmark::State& state, bool filtered) {
    Shops& s = shops();
    const bool big = state.range(0) == 1;
    benchProcess().store().write(LocalKeys::viewTypeArticle, QStringLiteral("table"));
    auto opened = host().open(new ProduitPage(s.shop(big), false, s.nav, s.sources(), s.toasts));
    ProduitPage& page = *opened;
    untilRowsPainted(page);
    if (filtered) {
        while (page.state().categories().isEmpty()) QCoreApplication::processEvents();
        page.state().setCategorie(s.shop(big).id + QStringLiteral("_c0"));
        page.state().setStockFilter(ProduitFilters::stockAlert);
    }
    auto* field = page.findChild<QLineEdit*>(QStringLiteral("search"));
    for (auto _ : state) {
        state.PauseTiming();
        field->setText(QStringLiteral("ri"));
        untilRowsPainted(page);
        state.ResumeTiming();
        field->setText(QStringLiteral("riz"));
        untilRowsPainted(page);
        if (page.state().list()->rowCount() == 0) state.SkipWithError("no rows shown");
    }
}

void BM_ProductList_Keystroke(benchmark::State& state) { keystroke(state, false); }
BENCHMARK(BM_ProductList_Keystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProductList_Keystroke_StockAlertInCategory(benchmark::State& state) { keystroke(state, true); }
BENCHMARK(BM_ProductList_Keystroke_StockAlertInCategory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A scanned code: the empty search becoming product 307's UPC-A, which the product holds as
// its EAN-13, until the frame holding that product alone (the look-up by code, then its list).
void BM_ProductList_Scan(benchmark::State& state) {
    Shops& s = shops();
    const bool big = state.range(0) == 1;
    benchProcess().store().write(LocalKeys::viewTypeArticle, QStringLiteral("table"));
    auto opened = host().open(new ProduitPage(s.shop(big), false, s.nav, s.sources(), s.toasts));
    ProduitPage& page = *opened;
    untilRowsPainted(page);
    auto* field = page.findChild<QLineEdit*>(QStringLiteral("search"));
    const auto searched = [&] {
        while (page.state().searchPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        untilRowsPainted(page);
    };
    for (auto _ : state) {
        state.PauseTiming();
        field->setText(QString());
        searched();
        state.ResumeTiming();
        field->setText(upcOf(307));
        searched();
        if (page.state().list()->rowCount() != 1) state.SkipWithError("the product is not the one row shown");
    }
}
BENCHMARK(BM_ProductList_Scan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the engine's bare first page of the same query, its rows handed to the view's
// model as a static feed (no listener) and one frame of the same page. The list is emptied and
// painted empty outside the timing, so that every timed frame paints its rows anew, as a first
// paint does (handing the same rows again would change nothing and paint none of them).
void bareFirstPage(benchmark::State& state, bool search, const std::optional<QString>& category, const QString& filter,
                   bool grid = false) {
    Shops& s = shops();
    const bool big = state.range(0) == 1;
    const Boutique shop = s.shop(big);
    benchProcess().store().write(LocalKeys::viewTypeArticle, grid ? QStringLiteral("grid") : QStringLiteral("table"));
    const int pageRows = grid ? ProduitListRules::kGridPage : ProduitListRules::kRowsPage;
    // A page whose own query finds nothing, so that only the fed rows show.
    auto opened = host().open(new ProduitPage(shop, false, s.nav, s.sources(), s.toasts));
    ProduitPage& page = *opened;
    page.state().setSearch(QStringLiteral("zzzz"));
    untilRowsPainted(page);
    const std::optional<QString> cat = category ? std::optional<QString>(shop.id + *category) : std::nullopt;
    const QString texts[] = {search ? QStringLiteral("ri") : QString(), search ? QStringLiteral("riz") : QString()};
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page.state().list()->applySnapshot(QuerySnapshot());
        host().frame();
        state.ResumeTiming();
        const QuerySnapshot snap =
            QCoro::waitFor(Produit::paginate(benchProcess().db(), benchProcess().clock(), shop.id, texts[n++ % 2], cat, filter).limit(pageRows).get());
        page.state().list()->applySnapshot(snap);
        host().frame();
        if (page.state().list()->rowCount() == 0) state.SkipWithError("no rows");
    }
}

void BM_Bare_FirstPage(benchmark::State& state) { bareFirstPage(state, false, std::nullopt, {}); }
BENCHMARK(BM_Bare_FirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The grid's own baseline: its first page of cards, painted in the grid.
void BM_Bare_FirstPage_Grid(benchmark::State& state) { bareFirstPage(state, false, std::nullopt, {}, true); }
BENCHMARK(BM_Bare_FirstPage_Grid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Bare_FirstPage_Riz(benchmark::State& state) { bareFirstPage(state, true, std::nullopt, {}); }
BENCHMARK(BM_Bare_FirstPage_Riz)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Bare_FirstPage_Riz_StockAlertInCategory(benchmark::State& state) {
    bareFirstPage(state, true, QStringLiteral("_c0"), ProduitFilters::stockAlert);
}
BENCHMARK(BM_Bare_FirstPage_Riz_StockAlertInCategory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
