// The checkout's recomputation after every change (reset, the amounts, the two wholesale
// questions) on carts of 20 and 200 lines, against a baseline that reads each line's product
// and packaging maps once and multiplies price by quantity, in the same run.
#include "checkout_fixture.h"
#include "orders/panier.h"
#include "sale/paiement_calculator.h"

#include <benchmark/benchmark.h>

using docdb::Value;

namespace {

using checkout_bench::cart;

void BM_Recalculation(benchmark::State& state) {
    const QList<Panier> lines = cart(int(state.range(0)));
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
void BM_Baseline_PriceTimesQuantity(benchmark::State& state) {
    const QList<Panier> lines = cart(int(state.range(0)));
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

BENCHMARK(BM_Recalculation)->Arg(20)->Arg(200);
BENCHMARK(BM_Baseline_PriceTimesQuantity)->Arg(20)->Arg(200);

}  // namespace
