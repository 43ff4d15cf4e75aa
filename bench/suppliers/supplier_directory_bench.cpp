// The supplier directory's first page (FournisseurPageState: the first ten suppliers, the count
// and the shop's balance in the header, each listed supplier's balance) on a shop of 1,000
// suppliers at 20,000 deliveries against the same shop at 200, and the full count the page read
// before (the shop's balance and the ten suppliers' from every stored document) at both sizes.
#include "bench_figures.h"
#include "bench_process.h"
#include "bench_sync.h"
#include "kept_stores.h"

#include "foundation/query_list_model.h"
#include "session/session_user_source.h"
#include "suppliers/fournisseur.h"
#include "suppliers/fournisseur_compte_service.h"
#include "suppliers/fournisseur_document.h"
#include "suppliers/fournisseur_keys.h"
#include "suppliers/fournisseur_page_state.h"
#include "suppliers/fournisseur_paiement_entries.h"
#include "suppliers/fournisseur_solde.h"
#include "suppliers/livraison_fournisseur_keys.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <map>

namespace LFK = LivraisonFournisseurKeys;
namespace FK = FournisseurKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

constexpr int kSuppliers = 1000;
constexpr int kVersion = 1;
const QString kShop = QStringLiteral("B1");

Map shopCopy() { return Map{{"id", kShop}, {"nom", "Boutique B1"}, {"entreprise", Map{{"id", "E1"}}}}; }
const Map& user() {
    static const Map u = Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Awa Camara"}, {"entreprise", Map{{"id", "E1"}}}}).toJson();
    return u;
}
QString supplierId(int i) { return QStringLiteral("f-%1").arg(i, 4, 10, QLatin1Char('0')); }
QString supplierName(int i) { return QStringLiteral("Fournisseur %1").arg(i, 4, 10, QLatin1Char('0')); }

// The n-th delivery as the delivery form and its service store it: one to three lines, the
// supplier's, shop's and user's copies, one in two paid by an entry, one in fifty deleted.
Map deliveryOf(int n, int count) {
    const QDateTime at = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(qint64(n) * 349 * 86400 / count);
    Array lignes;
    qint64 total = 0;
    for (int i = 0; i <= n % 3; ++i) {
        const qint64 quantite = 1 + (n + i) % 12, prix = 500 * (1 + (n * 3 + i) % 20);
        lignes.push_back(Value(Map{{LFK::produit, Map{{"id", QStringLiteral("p%1").arg((n * 7 + i) % 500)}, {"nom", "Produit"}}},
                                   {LFK::quantite, quantite}, {LFK::prixUnitaire, prix}, {LFK::ligneTotal, quantite * prix}}));
        total += quantite * prix;
    }
    const int s = n % kSuppliers;
    const QString numero = QStringLiteral("LF%1").arg(n + 1, 6, 10, QLatin1Char('0'));
    const Map fournisseur{{FK::id, supplierId(s)}, {FK::nom, supplierName(s)}};
    Map m{{LFK::numero, numero}, {LFK::date, Value(at)}, {LFK::dateOnly, FournisseurDocument::dateOnly(at)},
          {LFK::lignes, Value(lignes)}, {LFK::fournisseur, Value(fournisseur)}, {LFK::boutique, Value(shopCopy())},
          {LFK::utilisateur, Value(user())}, {LFK::note, Value()}, {LFK::total, total}, {LFK::recus, Value(Array())},
          {LFK::stockApplied, true}, {LFK::supprime, n % 50 == 17},
          {LFK::searchTerme, Value(FournisseurDocument::searchTerms(numero, fournisseur))}};
    Array paiements;
    if (n % 2 == 0)
        paiements.push_back(Value(FournisseurPaiementEntries::paiement(NouveauPaiement{.montant = total / 2, .methode = "Espèces"}, at, user())));
    for (const auto& [k, v] : FournisseurPaiementEntries::montants(paiements, total)) m.insert(k, v);
    return m;
}

// The shop's suppliers and deliveries, each supplier with the balance its writes kept.
void build(const bench::KeptStores& made, int deliveries) {
    std::map<int, FournisseurSolde> kept;
    std::vector<docdb::Write> writes;
    const auto flush = [&] {
        if (writes.empty()) return;
        bench::sync(made.docdb->commit(std::move(writes), docdb::newOperationId()));
        writes.clear();
    };
    const auto add = [&](const QString& path, const Map& m) {
        writes.push_back(docdb::Write{docdb::Write::Kind::Set, path, m, {}});
        if (writes.size() == size_t(docdb::LocalClient::kMaxWrites)) flush();
    };
    for (int n = 0; n < deliveries; ++n) {
        const Map d = deliveryOf(n, deliveries);
        kept[n % kSuppliers] += FournisseurSoldeTenu::partOfLivraison(d);
        add(LFK::collection + QStringLiteral("/lf-%1").arg(n), d);
    }
    for (int i = 0; i < kSuppliers; ++i) {
        Array terms;
        for (const QString& t : Fournisseur::searchTerms(supplierName(i), std::nullopt, std::nullopt)) terms.push_back(Value(t));
        Map f{{FK::nom, supplierName(i)}, {FK::telephone, Value()}, {FK::email, Value()}, {FK::adresse, Value()},
              {FK::boutique, Value(shopCopy())}, {FK::searchTerme, Value(terms)}};
        for (const auto& [k, v] : FournisseurSoldeTenu::counted(kept[i])) f.insert(k, v);
        add(FK::collection + QLatin1Char('/') + supplierId(i), f);
    }
    flush();
}

struct Shop {
    std::shared_ptr<docdb::LocalClient> client;
    FixedSessionUserSource session{Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Awa Camara"}})};
    SupplierSources sources() {
        return SupplierSources{docdb::Database(client), benchProcess().store(), benchProcess().clock(), session, benchProcess().guard()};
    }
    static Shop& of(int deliveries) {
        static std::map<int, std::unique_ptr<Shop>> shops;
        auto& s = shops[deliveries];
        if (!s) {
            s = std::make_unique<Shop>();
            s->client = bench::openKeptStores(QStringLiteral(DORVIK_SUPPLIERS_BENCH_DIR), QStringLiteral("directory_%1").arg(deliveries),
                                              kVersion, [deliveries](const bench::KeptStores& made) { build(made, deliveries); })
                            .docdb;
        }
        return *s;
    }
};

// Waits on the event loop until done: the page's reads answer there.
template <typename Done>
void until(Done done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 60'000) throw std::runtime_error("the directory did not settle");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

// The page opened until its header and each listed supplier's balance are shown, in ms.
double firstPage(Shop& shop, FournisseurSolde* header = nullptr) {
    QElapsedTimer t;
    t.start();
    FournisseurPageState page(shop.sources(), Boutique::fromJson(kShop, shopCopy()));
    until([&] { return page.list()->status() != QueryListModel::Status::loading && !page.statistiques().loading; });
    std::vector<QString> ids;
    for (int r = 0; r < page.list()->rowCount(); ++r) ids.push_back(page.list()->document(r).id());
    for (const QString& id : ids) page.requestSolde(id);
    until([&] { return std::none_of(ids.begin(), ids.end(), [&](const QString& id) { return page.soldePending(id); }); });
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (ids.size() != size_t(FournisseurPageState::kPageSize) || page.statistiques().failed) throw std::runtime_error("a page short");
    if (header) *header = page.statistiques().solde;
    return ms;
}

// The same figures from every stored document, as the page read them before.
double fullCount(Shop& shop, FournisseurSolde* header = nullptr) {
    QElapsedTimer t;
    t.start();
    const FournisseurCompteService compte(shop.sources());
    const FournisseurSolde total = bench::sync(compte.calculerSoldeBoutique(kShop));
    for (int i = 0; i < FournisseurPageState::kPageSize; ++i) bench::sync(compte.calculerSolde(kShop, supplierId(i)));
    if (header) *header = total;
    return double(t.nsecsElapsed()) / 1e6;
}

// Each iteration at state.range(0) deliveries timed; the same at 200 run after it, outside the
// time: ratio is the medians' quotient.
void againstSmallShop(benchmark::State& state, double (*run)(Shop&, FournisseurSolde*)) {
    Shop& big = Shop::of(int(state.range(0)));
    Shop& small = Shop::of(200);
    FournisseurSolde figures, counted;
    run(big, nullptr);  // the first opening reads the files in
    run(small, nullptr);
    std::vector<double> bigMs, smallMs;
    for (auto _ : state) {
        bigMs.push_back(run(big, &figures));
        state.PauseTiming();
        smallMs.push_back(run(small, nullptr));
        state.ResumeTiming();
    }
    fullCount(big, &counted);
    if (figures != counted) state.SkipWithError("the header's figures differ from the full count's");
    state.counters["ms"] = median(bigMs);
    state.counters["at_200_ms"] = median(smallMs);
    state.counters["ratio"] = median(bigMs) / median(smallMs);
}

void BM_DirectoryFirstPage(benchmark::State& state) { againstSmallShop(state, firstPage); }
void BM_DirectoryFullCount(benchmark::State& state) { againstSmallShop(state, fullCount); }

}  // namespace

BENCHMARK(BM_DirectoryFirstPage)->Arg(20000)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(20);
BENCHMARK(BM_DirectoryFullCount)->Arg(20000)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(5);
