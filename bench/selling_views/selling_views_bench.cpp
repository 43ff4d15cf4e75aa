// The catalogue half of the selling screen, each against a baseline in the same run:
// - suggestions for a typed text over 100,000 products, against a plain loop that finds and
//   sorts the same matches among 100,000 pre-lowered names;
// - a category switch until its first 48 products are painted, in the busy shop at closing time
//   (50,000 products in 200 categories, a year of orders), and beside it in fresh shops of
//   100,000 products (200 categories) against 500;
// - painting a screenful of 48 product cards from cached thumbnails, against 48 labels of the
//   same names.
#include "busy_shop.h"
#include "bench_process.h"
#include "busy_shop_clock.h"
#include "catalogue/produit_search_list.h"
#include "app_indexes/application_indexes.h"
#include "docdb/database.h"
#include "docdb/local_client.h"
#include "platform/http_client.h"
#include "selling/catalogue_area_rules.h"
#include "selling/category_produits_feed.h"
#include "catalogue/produit_image_loader.h"
#include "selling/ui/produit_paint.h"
#include "ui/low_memory_config.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace docdb;

namespace {

// Named and packed as the busy shop's products are: distinct names, a third sold by the piece
// and by the carton.
Map productMap(const QString& shop, const QString& category, int i) {
    const qint64 prix = 1000 + (i % 50) * 250;
    Map m{{"nom", BusyShop::productName(i)},
          {"suivre_stock", true},
          {"prix_vente", prix},
          {"categorie", Map{{"id", category}, {"nom", QStringLiteral("Rayon %1").arg(category)}, {"boutique", Map{{"id", shop}}}}},
          {"image", QStringLiteral("https://img.example/p%1.png").arg(i % 48)},
          {"conditionnements", Array{}},
          {"code_barres", Array{Value(QStringLiteral("611%1").arg(i, 9, 10, QLatin1Char('0')))}},
          {"stock", 1 + i % 100}};
    if (i % 3 == 0)
        m.insert("conditionnements",
                 Array{Map{{"id", QStringLiteral("u%1").arg(i)}, {"nom", "Pièce"}, {"quantite", 1}, {"prix_vente", prix}},
                       Map{{"id", QStringLiteral("c%1").arg(i)}, {"nom", "Carton"}, {"quantite", 12}, {"prix_vente", prix * 11}}});
    return m;
}

// ---- Suggestions

struct SearchFixture {
    ProduitSearchList list;
    std::vector<QString> lowered;
    SearchFixture() {
        std::vector<Produit> ps;
        ps.reserve(100000);
        for (int i = 0; i < 100000; ++i) ps.push_back(Produit::fromJson(QString::number(i), productMap("b1", "c1", i)));
        list.assign(ps);
        for (const Produit& p : ps) lowered.push_back(p.nom.toLower());
    }
};
SearchFixture& search() {
    static SearchFixture f;
    return f;
}

void BM_Suggestions_Catalogue(benchmark::State& state) {
    SearchFixture& f = search();
    for (auto _ : state) {
        const std::vector<int> hits = CatalogueArea::suggestions(f.list, QStringLiteral("co"));
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_Suggestions_Catalogue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Suggestions_PlainLoop(benchmark::State& state) {
    SearchFixture& f = search();
    const QString needle = QStringLiteral("co");
    for (auto _ : state) {
        std::vector<std::pair<qsizetype, int>> hits;
        for (int i = 0; i < int(f.lowered.size()); ++i) {
            const qsizetype at = f.lowered[size_t(i)].indexOf(needle);
            if (at >= 0) hits.push_back({at, i});
        }
        std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        hits.resize(std::min<size_t>(hits.size(), 50));
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_Suggestions_PlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Thumbnails from a scripted picture server

struct PictureClient : platform::HttpClient {
    QByteArray png;
    PictureClient() {
        QImage img(600, 600, QImage::Format_RGB32);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 600; ++x) img.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
    }
    QCoro::Task<platform::HttpResponse> send(platform::HttpRequest) override {
        platform::HttpResponse r;
        r.status = 200;
        r.body = png;
        co_return r;
    }
};

// The cards' pictures, kept in memory only, as the screens' loader keeps what it showed; their
// addresses answered by the painted picture.
ProduitImageLoader& pictures() {
    static PictureClient client;
    static ProduitImageLoader loader{client, QString()};
    return loader;
}

// The painter reads that loader: fill its memory cache once.
void warmThumbnails() {
    static bool warmed = false;
    if (warmed) return;
    warmed = true;
    for (int i = 0; i < 48; ++i)
        QCoro::waitFor(pictures().thumbnail(QStringLiteral("https://img.example/p%1.png").arg(i),
                                            LowMemoryConfig::productThumbnailMemCache));
}

QList<Produit> screenful() {
    QList<Produit> out;
    for (int i = 0; i < 48; ++i) out << Produit::fromJson(QString::number(i), productMap("b1", "c1", i));
    return out;
}

constexpr int kCols = 6, kCellW = 180, kCellH = 225;

void paintCards(QImage& canvas, const QList<Produit>& ps) {
    QPainter p(&canvas);
    ProduitPaint::Look look;
    look.devise = QStringLiteral("GNF");
    look.wide = true;
    look.images = &pictures();
    for (int i = 0; i < ps.size(); ++i) {
        look.unitPrice = ps[i].prixVente;
        look.cartQuantity = i % 3 == 0 ? 2 : 0;
        ProduitPaint::card(p, QRectF((i % kCols) * kCellW, (i / kCols) * kCellH, kCellW - 14, kCellH - 14), ps[i], look);
    }
}

void BM_Paint48_ProductCards(benchmark::State& state) {
    warmThumbnails();
    const QList<Produit> ps = screenful();
    QImage canvas(kCols * kCellW, 8 * kCellH, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        canvas.fill(Qt::white);
        paintCards(canvas, ps);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_Paint48_ProductCards)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Paint48_Labels(benchmark::State& state) {
    const QList<Produit> ps = screenful();
    QWidget host;
    auto* grid = new QGridLayout(&host);
    for (int i = 0; i < ps.size(); ++i) grid->addWidget(new QLabel(ps[i].nom), i / kCols, i % kCols);
    host.resize(kCols * kCellW, 8 * kCellH);
    host.ensurePolished();
    host.layout()->activate();
    QImage canvas(host.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        canvas.fill(Qt::white);
        host.render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_Paint48_Labels)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Category switch

struct Shops {
    QTemporaryDir dir;
    std::shared_ptr<LocalClient> client;
    Shops() {
        client = LocalClient::open(dir.path() + QStringLiteral("/bench.db"), benchProcess().clock());
        declareApplicationIndexes(*client);
        benchProcess().useDatabase(client);
        Database& db = benchProcess().db();
        // The large shop: 100,000 products in 200 categories; the small one: 500 in 10.
        const auto fill = [&](const QString& shop, int count, int categories) {
            // A batch holds at most 500 writes.
            for (int start = 0; start < count; start += WriteBatch::kMaxWrites) {
                WriteBatch batch = db.batch();
                for (int i = start; i < std::min(count, start + WriteBatch::kMaxWrites); ++i)
                    batch.set(db.collection("produits").doc(QStringLiteral("%1_%2").arg(shop).arg(i)),
                              productMap(shop, QStringLiteral("%1_c%2").arg(shop).arg(i % categories), i));
                QCoro::waitFor(batch.commit());
            }
        };
        fill(QStringLiteral("big"), 100000, 200);
        fill(QStringLiteral("small"), 500, 10);
        // The shops and their category documents, for the whole screen.
        for (const auto& [shop, categories] : {std::pair<QString, int>{QStringLiteral("big"), 200}, {QStringLiteral("small"), 10}}) {
            WriteBatch batch = db.batch();
            batch.set(db.collection("boutiques").doc(shop),
                      Map{{"nom", QStringLiteral("Boutique %1").arg(shop)}, {"caisse", false}, {"devise", "GNF"},
                          {"entreprise", Map{{"id", "e1"}}}});
            for (int c = 0; c < categories; ++c)
                batch.set(db.collection("categories").doc(QStringLiteral("%1_c%2").arg(shop).arg(c)),
                          Map{{"nom", QStringLiteral("Rayon %1").arg(c, 3, 10, QLatin1Char('0'))}, {"boutique", Map{{"id", shop}}}});
            QCoro::waitFor(batch.commit());
        }
    }
};
// Their database becomes the process's again (a busy shop's bench may have taken its place).
Shops& shops() {
    static Shops s;
    benchProcess().useDatabase(s.client);
    return s;
}

// Each switch goes to the next category, category(n).
void categorySwitch(benchmark::State& state, const std::function<QString(int)>& categoryOf) {
    warmThumbnails();
    QImage canvas(kCols * kCellW, 8 * kCellH, QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    for (auto _ : state) {
        const QString category = categoryOf(n++);
        CategoryProduitsFeed feed(benchProcess().db(), category);
        if (!feed.hasResult()) {
            QEventLoop loop;
            QObject::connect(&feed, &CategoryProduitsFeed::changed, &loop, &QEventLoop::quit);
            loop.exec();
        }
        const QList<Produit> shown = feed.shown();
        canvas.fill(Qt::white);
        paintCards(canvas, shown.mid(0, 48));
        if (shown.size() < 40) state.SkipWithError("too few products shown");
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

void BM_CategorySwitch_First48_BusyShop(benchmark::State& state) {
    const BusyShopClockScope clock;
    const BusyShop copy;
    benchProcess().useDatabase(copy.open());
    categorySwitch(state, [](int n) { return BusyShop::categoryId(n % BusyShop::kCategories); });
    benchProcess().useDatabase(nullptr);
}
BENCHMARK(BM_CategorySwitch_First48_BusyShop)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg 0: the small fresh shop, 1: the large one.
void BM_CategorySwitch_First48_Fresh(benchmark::State& state) {
    shops();
    const bool big = state.range(0) == 1;
    categorySwitch(state, [big](int n) { return QStringLiteral("%1_c%2").arg(big ? "big" : "small").arg(n % (big ? 200 : 10)); });
}
BENCHMARK(BM_CategorySwitch_First48_Fresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

void ensureSellingShops() { shops(); }
void ensureSellingThumbnails() { warmThumbnails(); }
