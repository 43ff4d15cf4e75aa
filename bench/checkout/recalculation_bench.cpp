// The checkout's recomputation after every change (reset, the amounts, the two wholesale
// questions) on carts of 20 and 200 lines, against a baseline that reads each line's product
// and packaging maps once and multiplies price by quantity, in the same run.
#include "checkout/paiement_calculator.h"
#include "foundation/panier.h"

#include <benchmark/benchmark.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Lines as the selling screen stores them: products with two packagings, a third of them with
// wholesale prices, half of them taxed.
QList<Panier> cart(int lines) {
    QList<Panier> out;
    for (int i = 0; i < lines; ++i) {
        const qint64 prix = 1000 + 25 * i;
        Map unit{{"id", QStringLiteral("u%1").arg(i)}, {"nom", "Pièce"}, {"quantite", 1}, {"prix_vente", prix}};
        Map carton{{"id", QStringLiteral("c%1").arg(i)}, {"nom", "Carton"}, {"quantite", 12}, {"prix_vente", prix * 11}};
        if (i % 3 == 0) {
            carton.insert("prix_gros", prix * 10);
            carton.insert("seuil_gros", 5);
        }
        Map produit{{"id", QStringLiteral("p%1").arg(i)},
                    {"nom", QStringLiteral("Article %1").arg(i)},
                    {"prix_vente", prix},
                    {"prix_achat", prix - 200},
                    {"suivre_stock", true},
                    {"stock", 500},
                    {"categorie", Map{{"id", "c1"}, {"nom", "Rayon"}, {"boutique", Map{{"id", "b1"}}}}},
                    {"conditionnements", Array{unit, carton}}};
        if (i % 2 == 0) produit.insert("tva", true);
        if (i % 3 == 0) {
            produit.insert("prix_gros", prix - 100);
            produit.insert("seuil_gros", 10);
        }
        Panier p;
        p.id = QStringLiteral("l%1").arg(i);
        p.produit = produit;
        p.conditionnement = i % 4 == 0 ? carton : unit;
        p.quantite = 1 + i % 7;
        out.push_back(p);
    }
    return out;
}

void BM_Recalculation(benchmark::State& state) {
    const QList<Panier> lines = cart(int(state.range(0)));
    PaiementCalculator calc(0.18, false);
    for (auto _ : state) {
        calc.reset();
        calc.montantPaye = 5000;
        calc.calculerMontants(true, lines, 1300, QStringLiteral("remise"));
        const bool gros = calc.estCommandeEnGros(lines);
        const qint64 economie = calc.calculerEconomieGros(lines);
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
