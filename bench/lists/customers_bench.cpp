// The customer list page's state opened on a shop of 100,000 customers (Arg 1) against one of
// 500 (Arg 0) in the same file: until its first page is ready (the live list's first rows with
// their test, each shown customer's credit asked), and until its strip's four figures are in.
#include "lists_bench_support.h"
#include "lists_fixture.h"

#include "customers/client_page_state.h"
#include "sale/sale_write.h"

#include <benchmark/benchmark.h>

using namespace lists_bench;

namespace {

ClientPageSources customerSources(Fixture& f) {
    BenchProcess& p = benchProcess();
    return ClientPageSources{f.db(), p.store(), session(), p.clock(), p.guard(),
                             std::make_shared<const SaleWrite>(f.db(), p.store(), p.clock(), session(), p.guard())};
}

void openCustomers(benchmark::State& state, bool figures) {
    Fixture& f = Fixture::get();
    const bool big = state.range(0) == 1;
    const ClientPageSources sources = customerSources(f);
    int rows = 0;
    for (auto _ : state) {
        auto page = std::make_unique<ClientPageState>(shop(big), false, navigator(), sources);
        untilListReady(*page->list());
        if (figures) untilTrue([&] { return !page->statsLoading(); }, page.get(), &ClientPageState::statsChanged);
        rows = page->list()->rowCount();
        state.PauseTiming();
        if (figures && !page->stats()) state.SkipWithError("no figures");
        page.reset();
        settleDeletes();
        state.ResumeTiming();
    }
    if (rows == 0) state.SkipWithError("no rows shown");
    state.counters["rows"] = rows;
}

void BM_CustomerList_FirstPage(benchmark::State& state) { openCustomers(state, false); }
BENCHMARK(BM_CustomerList_FirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CustomerList_Figures(benchmark::State& state) { openCustomers(state, true); }
BENCHMARK(BM_CustomerList_Figures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
