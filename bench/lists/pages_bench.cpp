// The category, warehouse, reservation and stock-movement list pages' states opened on a shop
// (or an enterprise) of 100,000 of their records (Arg 1) against one of 500 (Arg 0) in the same
// file, until their first page is ready; the movements also until their figures are in.
#include "lists_bench_support.h"
#include "lists_fixture.h"

#include "catalogue/produit_image_loader.h"
#include "categories/categorie_page_state.h"
#include "clock/clock.h"
#include "foundation/file_picker.h"
#include "platform/browser_launcher.h"
#include "platform/deployment_settings.h"
#include "restaurant/reservation_page_state.h"
#include "restaurant/reservation_service.h"
#include "session/callable_functions.h"
#include "stock/entrepot_page_state.h"
#include "stock/mouvement_journal_state.h"

#include <benchmark/benchmark.h>

using namespace lists_bench;

namespace {

// Reports that no link was opened, so a page cannot start a browser during a run.
struct NoBrowser : platform::BrowserLauncher {
    bool open(const QUrl&) override { return false; }
};
// Answers at once with an empty map, keeping network time out of the figures.
struct NoCallables : CallableFunctions {
    QCoro::Task<docdb::Map> call(QString, docdb::Map) override { co_return docdb::Map{}; }
};
// Completes without suspending and with no files, so no dialog can hold up the event loop.
struct NoFilePicker : FilePicker {
    QCoro::Task<std::vector<PickedFile>> pick(FilePick) override { co_return std::vector<PickedFile>{}; }
};

// What the pages borrow besides the database, shared by all the benches.
struct Services {
    NoBrowser browser;
    NoCallables callables;
    platform::DeploymentSettings settings;
    ProduitImageLoader images{benchProcess().http(), QString()};
    NoFilePicker picker;
};
Services& services() {
    // Allocated once and not deleted, so it outlasts every page and its image loader is not torn
    // down at exit, when the process's http object may already be gone.
    static Services* s = new Services;
    return *s;
}

StockSources stockSources(Fixture& f) {
    BenchProcess& p = benchProcess();
    return StockSources{f.db(), p.store(), p.clock(), session(), p.guard(), services().images, p.http()};
}

// Opens a page made by open() until ready(page) at each iteration; the page goes outside the time.
template <class Page>
void openEach(benchmark::State& state, const std::function<std::unique_ptr<Page>()>& open,
              const std::function<void(Page&)>& ready, const std::function<int(Page&)>& rows) {
    // Holds the count of the last iteration. Zero fails the bench, because an empty page would
    // otherwise pass as a fast one.
    int shown = 0;
    for (auto _ : state) {
        // Timed from here: building the page and waiting until it is ready.
        std::unique_ptr<Page> page = open();
        ready(*page);
        state.PauseTiming();
        shown = rows(*page);
        // The rows are read before this, while the page lives. Its posted deletions are then run
        // with the clock stopped, or the next iteration's event loop would do them on its own
        // time.
        page.reset();
        settleDeletes();
        state.ResumeTiming();
    }
    if (shown == 0) state.SkipWithError("no rows shown");
    state.counters["rows"] = shown;
}

void BM_CategoryList_FirstPage(benchmark::State& state) {
    Fixture& f = Fixture::get();
    BenchProcess& p = benchProcess();
    Services& s = services();
    // Qualified because the variable hides the function: a plain shop(...) here would name the
    // variable being declared.
    const Boutique shop = lists_bench::shop(state.range(0) == 1);
    const CategoriePageSources sources{f.db(),      p.store(),  p.clock(), session(),   p.http(),      s.browser,
                                       QString(),   QString(),  p.guard(), nullptr,     s.callables,   s.settings,
                                       s.images,    s.picker};
    openEach<CategoriePageState>(
        state, [&] { return std::make_unique<CategoriePageState>(shop, sources); },
        [](CategoriePageState& page) { untilListReady(*page.list()); }, [](CategoriePageState& page) { return page.list()->rowCount(); });
}
// Real time, because the page waits in an event loop and CPU time would leave that waiting out.
BENCHMARK(BM_CategoryList_FirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WarehouseList_FirstPage(benchmark::State& state) {
    Fixture& f = Fixture::get();
    const Boutique shop = lists_bench::shop(state.range(0) == 1);
    // Readiness is asked of documents(), the list that queries, while the count comes from rows(),
    // the model shown. The sources are made anew inside the timed part.
    openEach<EntrepotPageState>(
        state, [&] { return std::make_unique<EntrepotPageState>(stockSources(f), shop); },
        [](EntrepotPageState& page) { untilListReady(*page.documents()); }, [](EntrepotPageState& page) { return page.rows()->rowCount(); });
}
BENCHMARK(BM_WarehouseList_FirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReservationList_FirstPage(benchmark::State& state) {
    Fixture& f = Fixture::get();
    // Set to the fixture's own day, so the page finds about half of the stored reservations ahead
    // of it. With the system's date that share would change from day to day.
    platform::FakeClock clock(QDateTime(today(), QTime(10, 0)));
    const Boutique shop = lists_bench::shop(state.range(0) == 1);
    // The service and the clock are declared before the loop and so outlive each page made from
    // them.
    const ReservationService bookings(f.db(), clock, session(), benchProcess().guard());
    openEach<ReservationPageState>(
        state, [&] { return std::make_unique<ReservationPageState>(bookings, clock, shop); },
        [](ReservationPageState& page) { untilListReady(*page.model()); }, [](ReservationPageState& page) { return page.model()->rowCount(); });
}
BENCHMARK(BM_ReservationList_FirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The journal of the shop's enterprise, as its administrator opens it.
Utilisateur journalUser(const Boutique& shop) {
    // Carries the shop's own enterprise, since the movements are looked up by enterprise and the
    // session's user belongs to another one.
    return Utilisateur::fromJson("U1", docdb::Map{{"id", "U1"}, {"nom", "Awa"}, {"entreprise", shop.entreprise}});
}

// One body for both journal benches, so their difference is the further wait for the figures after
// the first page.
void openJournal(benchmark::State& state, bool figures) {
    Fixture& f = Fixture::get();
    const Boutique shop = lists_bench::shop(state.range(0) == 1);
    const Utilisateur user = journalUser(shop);
    openEach<MouvementJournalState>(
        state, [&] { return std::make_unique<MouvementJournalState>(stockSources(f), user); },
        [figures](MouvementJournalState& page) {
            untilListReady(*page.source());
            // Returns at once if the figures came in with the list; otherwise each event or
            // statsChanged leads to another look at statsLoading().
            if (figures) untilTrue([&] { return !page.statsLoading(); }, &page, &MouvementJournalState::statsChanged);
        },
        [](MouvementJournalState& page) { return page.list()->rowCount(); });
}

void BM_MovementJournal_FirstPage(benchmark::State& state) { openJournal(state, false); }
BENCHMARK(BM_MovementJournal_FirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MovementJournal_Figures(benchmark::State& state) { openJournal(state, true); }
BENCHMARK(BM_MovementJournal_Figures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
