// The checkout's recomputation after every change (reset, the amounts, the two wholesale
// questions) on carts of 20 and 200 lines of the busy shop's products, against a baseline that
// reads each line's product and packaging maps once and multiplies price by quantity, in the
// same run; beside them the same pair on a made-up cart of a fresh till.
#include "checkout_fixture.h"
#include "bench_process.h"
#include "orders/panier.h"
#include "sale/paiement_calculator.h"

#include <benchmark/benchmark.h>

#include <map>

using docdb::Value;

namespace {

void recalculation(benchmark::State& state, const QList<Panier>& lines) {
    PaiementCalculator calc(0.18, false);
    for (auto _ : state) {
        calc.reset();
        calc.montantPaye = 5000;
        calc.calculerMontants(true, lines, 1300, QStringLiteral("remise"));
        const bool gros = calc.enGros;
        const qint64 economie = calc.economieGros;
        benchmark::DoNotOptimize(calc.resteAPayer);
        benchmark::DoNotOptimize(gros);
        benchmark::DoNotOptimize(economie);
    }
}

// Each line's product and packaging read once, price × quantity summed.
void priceTimesQuantity(benchmark::State& state, const QList<Panier>& lines) {
    for (auto _ : state) {
        qint64 total = 0;
        for (const Panier& p : lines) {
            const Value produitPrix = p.produit.value(QStringLiteral("prix_vente"));
            const Value packPrix = p.conditionnement.value(QStringLiteral("prix_vente"));
            const qint64 prix = packPrix.isNumber() ? packPrix.toInt() : produitPrix.toInt();
            total += prix * p.quantite;
        }
        benchmark::DoNotOptimize(total);
    }
}

// The carts as the busy shop's till reads them from its store, read once for the run.
const QList<Panier>& busyCart(int lines) {
    static const std::map<int, QList<Panier>> carts = [] {
        const checkout_bench::Till till(checkout_bench::inTheBusyShop, 20);
        return std::map<int, QList<Panier>>{{20, till.lines}, {200, BusyShop::cart(benchProcess().db(), 200)}};
    }();
    return carts.at(lines);
}

void BM_Recalculation_BusyShop(benchmark::State& state) { recalculation(state, busyCart(int(state.range(0)))); }
void BM_Baseline_PriceTimesQuantity_BusyShop(benchmark::State& state) {
    priceTimesQuantity(state, busyCart(int(state.range(0))));
}
void BM_Recalculation_Fresh(benchmark::State& state) { recalculation(state, checkout_bench::cart(int(state.range(0)))); }
void BM_Baseline_PriceTimesQuantity_Fresh(benchmark::State& state) {
    priceTimesQuantity(state, checkout_bench::cart(int(state.range(0))));
}

BENCHMARK(BM_Recalculation_BusyShop)->Arg(20)->Arg(200);
BENCHMARK(BM_Baseline_PriceTimesQuantity_BusyShop)->Arg(20)->Arg(200);
BENCHMARK(BM_Recalculation_Fresh)->Arg(20)->Arg(200);
BENCHMARK(BM_Baseline_PriceTimesQuantity_Fresh)->Arg(20)->Arg(200);

}  // namespace
