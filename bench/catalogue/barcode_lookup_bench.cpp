// A barcode look-up in a shop of 10,000 products (every product read, each one's barcodes
// compared with the scanned code's keys) against a plain read of the same products, in one run.
#include "catalogue/produit.h"
#include "app_indexes/application_indexes.h"
#include "docdb/database.h"
#include "docdb/local_client.h"
#include "foundation/search_terms.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace docdb;

namespace {

constexpr int kPerShop = 10000;
const QString kShop = QStringLiteral("b1");

QString ean13(qint64 n) {
    const QString body = QStringLiteral("20") + QString::number(n).rightJustified(10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (body[i].digitValue()) * (i % 2 ? 3 : 1);
    return body + QString::number((10 - sum % 10) % 10);
}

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

struct Catalogue {
    QTemporaryDir dir;
    std::shared_ptr<LocalClient> client;
    Catalogue() {
        client = LocalClient::open(dir.path() + QStringLiteral("/bench.db"));
        declareApplicationIndexes(*client);
        Database::setInstance(client);
        Database& db = Database::instance();
        // The shop and a neighbour of the same size: the look-up must not pay for the other.
        for (const QString& shop : {kShop, QStringLiteral("b2")}) {
            for (int start = 0; start < kPerShop; start += 500) {
                WriteBatch batch = db.batch();
                for (int i = start; i < start + 500; ++i)
                    batch.set(db.collection("produits").doc(QStringLiteral("%1_p%2").arg(shop).arg(i, 5, 10, QLatin1Char('0'))),
                              productDoc(shop, i));
                QCoro::waitFor(batch.commit());
            }
        }
    }
};

Catalogue& catalogue() {
    static Catalogue c;
    return c;
}

void BM_PlainRead_ShopProducts(benchmark::State& state) {
    catalogue();
    for (auto _ : state) {
        const QuerySnapshot snap = QCoro::waitFor(Produit::getByBoutique(kShop).get());
        if (snap.size() != kPerShop) state.SkipWithError("wrong product count");
        benchmark::DoNotOptimize(snap);
    }
}
BENCHMARK(BM_PlainRead_ShopProducts)->Unit(benchmark::kMillisecond)->UseRealTime();

// 0: a valid code no product holds (every product compared); 1: the code of the shop's last
// product in id order.
void BM_FindByBarcode_Shop(benchmark::State& state) {
    catalogue();
    QString code = ean13(900000);
    if (state.range(0) == 1) code = ean13(kPerShop - 1);
    bool found = false;
    for (auto _ : state) {
        const auto p = QCoro::waitFor(Produit::findByBarcodeInBoutique(code, kShop));
        found = p.has_value();
        benchmark::DoNotOptimize(p);
    }
    if (found != (state.range(0) == 1)) state.SkipWithError("unexpected look-up result");
}
BENCHMARK(BM_FindByBarcode_Shop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
