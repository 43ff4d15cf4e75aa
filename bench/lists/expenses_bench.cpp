// The expenses screen's state opened on a shop of 500 products (Arg 0) and on the busy shop's
// 50,000 products and year of cash sessions (Arg 1), until it shows its first page of the
// period's movements; and until the product picker has the catalogue, which it reads after.
#include "busy_shop.h"
#include "busy_shop_clock.h"
#include "lists_bench_support.h"

#include "app_indexes/application_indexes.h"
#include "cash/cash_device.h"
#include "catalogue/catalogue_creation.h"
#include "expenses/depense_page_state.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace lists_bench;
using docdb::Map;

namespace {

// The fresh shop: the busy shop's document and 500 of its kind of products.
struct FreshShop {
    QTemporaryDir dir;
    std::shared_ptr<docdb::LocalClient> client;
    FreshShop() {
        client = docdb::LocalClient::open(dir.path() + QStringLiteral("/fresh.sqlite"), benchProcess().clock());
        declareApplicationIndexes(*client);
        const docdb::Database db(client);
        docdb::WriteBatch batch = db.batch();
        batch.set(db.collection("boutiques").doc(BusyShop::shopId), BusyShop::shopDocument());
        for (int i = 0; i < 499; ++i)
            batch.set(db.collection("produits").doc(BusyShop::productId(i)),
                      CatalogueCreation::produitData(Map{{"nom", BusyShop::productName(i)},
                                                         {"prix_vente", 500 + i},
                                                         {"suivre_stock", true},
                                                         {"stock", 100},
                                                         {"categorie", Map{{"id", BusyShop::categoryId(i % 10)},
                                                                           {"nom", "Rayon"},
                                                                           {"boutique", Map{{"id", BusyShop::shopId}}}}}}));
        QCoro::waitFor(batch.commit());
    }
};

void openExpenses(benchmark::State& state, bool untilCatalogue) {
    const BusyShopClockScope clock;
    std::unique_ptr<BusyShop> busy;
    std::unique_ptr<FreshShop> fresh;
    std::shared_ptr<docdb::LocalClient> client;
    if (state.range(0) == 1) {
        busy = std::make_unique<BusyShop>();
        client = busy->open();
        // The open's integrity check of the large file is over before anything is timed: a
        // screen opened later does not run beside it.
        client->integrity();
    } else {
        fresh = std::make_unique<FreshShop>();
        client = fresh->client;
    }
    benchProcess().useDatabase(client);
    const docdb::Database db(client);
    BenchProcess& p = benchProcess();
    const Boutique shop = Boutique::fromJson(BusyShop::shopId, BusyShop::shopDocument());
    const CashDevice device = CashDevice::of(db, p.store(), p.clock(), session(), p.guard());
    const CurrencyArchiveSupport::RowsLoader noArchive = [](QString) -> QCoro::Task<docdb::Array> { co_return docdb::Array{}; };
    int rows = -1;
    for (auto _ : state) {
        auto page = std::make_unique<DepensePageState>(DepensePageSources{device, noArchive, nullptr}, DepensePageArgs{shop});
        untilTrue([&] { return !page->isLoading(); }, page.get(), &DepensePageState::loadingChanged);
        if (page->liveList()) untilListReady(*page->liveList());
        if (untilCatalogue)
            untilTrue([&] { return !page->suggestions(DepensePageState::Picker::product, QStringLiteral("c")).empty(); }, page.get(),
                      &DepensePageState::changed);
        state.PauseTiming();
        rows = page->liveList() ? page->liveList()->rowCount() : -1;
        page.reset();
        settleDeletes();
        state.ResumeTiming();
    }
    if (rows < 0) state.SkipWithError("no live list");
    benchProcess().useDatabase(nullptr);
}

void BM_ExpensePage_FirstPage(benchmark::State& state) { openExpenses(state, false); }
BENCHMARK(BM_ExpensePage_FirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExpensePage_ProductPicker(benchmark::State& state) { openExpenses(state, true); }
BENCHMARK(BM_ExpensePage_ProductPicker)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
