// The supplier account through its service on the embedded engine (the shop's balance, one
// supplier's balance and its unpaid documents), each against a plain SQLite table of the same
// rows queried on an index with the same filter and summed the same way in C++.
#include "suppliers_bench_fixture.h"

#include "bench_figures.h"
#include "bench_process.h"
#include "bench_sync.h"

#include "docdb/forwarding_client.h"
#include "session/session_user_source.h"
#include "suppliers/bon_commande.h"
#include "suppliers/fournisseur_compte_service.h"
#include "suppliers/trace_fournisseur_keys.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>

using namespace suppliers_bench;

namespace {

// Counts the documents the service's queries hand back.
class CountingClient : public docdb::ForwardingClient {
public:
    using ForwardingClient::ForwardingClient;
    // Runs on from the first query and is not reset, so a benchmark has to take the difference
    // between two readings.
    qint64 docsRead = 0;

    // Counts once the inner query has answered, so a query that throws adds nothing. The figure is
    // what was fetched, whether or not the service then uses each document.
    QCoro::Task<docdb::QuerySnapshot> getQuery(docdb::QuerySpec query, docdb::Source source) override {
        docdb::QuerySnapshot snap = co_await inner_->getQuery(std::move(query), source);
        docsRead += snap.size();
        co_return snap;
    }
};

// Members are built in the order they are declared: the service's initializer uses client and
// session, so both have to stay above it.
struct Account {
    std::shared_ptr<CountingClient> client = std::make_shared<CountingClient>(Fixture::get().docdb);
    FixedSessionUserSource session{Utilisateur::fromJson("U1", docdb::Map{{"id", "U1"}, {"nom", "Awa Camara"}})};
    FournisseurCompteService service{
        SupplierSources{docdb::Database(client), benchProcess().store(), benchProcess().clock(), session, benchProcess().guard()}};

    static Account& get() {
        static Account a;
        return a;
    }
};

// Runs sql with ?1 the kind, ?2 the shop, ?3 the supplier and ?4 the status, those given.
void rows(const char* sql, std::initializer_list<QByteArray> params, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(Fixture::get().raw, sql, -1, &s, nullptr);
    int i = 0;
    // SQLite numbers parameters from 1, hence the increment before use: with {kind, shop} the shop
    // lands in ?2. The list's order therefore has to follow the numbers in the SQL.
    for (const QByteArray& p : params) sqlite3_bind_text(s, ++i, p.constData(), int(p.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) row(s);
    sqlite3_finalize(s);
}

// Columns total, paid, montant_restant, as the service adds a document.
void addRow(FournisseurSolde& solde, sqlite3_stmt* s, int FournisseurSolde::*unpaid) {
    // A document with nothing left to pay still adds to the purchases and payments, but not to the
    // debt or the count. With total 1000, paid 400 and 600 left, the debt grows by 600 and the
    // counter picked by the member pointer by one.
    const qint64 restant = sqlite3_column_int64(s, 2);
    solde.totalAchats += sqlite3_column_int64(s, 0);
    solde.totalPaye += sqlite3_column_int64(s, 1);
    if (restant >= 1) {
        solde.montantDu += restant;
        ++(solde.*unpaid);
    }
}

const QByteArray kRecu = BonCommande::statutCode(StatutBonCommande::recu).toUtf8();

// The shop's whole balance (no supplier), or one supplier's.
FournisseurSolde rawSolde(const QByteArray& shop, const QByteArray& supplier = {}) {
    FournisseurSolde solde;
    const auto delivery = [&](sqlite3_stmt* s) {
        // Deleted deliveries are dropped here and not in the SQL, so the raw side also bears the
        // cost of reading them.
        if (sqlite3_column_int(s, 3) == 0) addRow(solde, s, &FournisseurSolde::nbLivraisonsImpayees);
    };
    const auto order = [&](sqlite3_stmt* s) {
        // A NULL status counts as received. The test matters for the shop's query, which returns
        // orders whatever their status; the supplier's query has already filtered on it.
        const auto* statut = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
        if (!statut || kRecu == statut) addRow(solde, s, &FournisseurSolde::nbBonsImpayes);
    };
    // The shop's queries fix kind and boutique_id, the two leading columns of both secondary
    // indexes, so they can be searched without an index of their own.
    if (supplier.isEmpty()) {
        rows("SELECT total, paid, montant_restant, supprime FROM docs WHERE kind=?1 AND boutique_id=?2", {kDelivery, shop}, delivery);
        rows("SELECT total, paid, montant_restant, statut FROM docs WHERE kind=?1 AND boutique_id=?2", {kOrder, shop}, order);
    } else {
        rows("SELECT total, paid, montant_restant, supprime FROM docs WHERE kind=?1 AND boutique_id=?2 AND fournisseur_id=?3"
             " ORDER BY date DESC",
             {kDelivery, shop, supplier}, delivery);
        // With the status fixed as well, docs_supplier_status_date holds the matching orders
        // already in date order.
        rows("SELECT total, paid, montant_restant, statut FROM docs WHERE kind=?1 AND boutique_id=?2 AND fournisseur_id=?3"
             " AND statut=?4 ORDER BY date DESC",
             {kOrder, shop, supplier, kRecu}, order);
    }
    return solde;
}

std::vector<DocumentImpaye> rawImpayes(const QByteArray& shop, const QByteArray& supplier) {
    std::vector<DocumentImpaye> impayes;
    const auto collect = [&](const QString& type) {
        // The returned callback outlives this call's argument, so it copies type, but it refers to
        // the one result list that both queries fill.
        return [&impayes, type](sqlite3_stmt* s) {
            // The order query selects a literal 0 as column 3, which lets the same callback serve
            // both queries.
            if (sqlite3_column_int(s, 3) != 0) return;
            const qint64 restant = sqlite3_column_int64(s, 2);
            if (restant > 0)
                impayes.push_back({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))), type,
                                   QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(s, 1)), restant});
        };
    };
    rows("SELECT id, date, montant_restant, supprime FROM docs WHERE kind=?1 AND boutique_id=?2 AND fournisseur_id=?3 ORDER BY date",
         {kDelivery, shop, supplier}, collect(TraceFournisseurKeys::typeLivraison));
    rows("SELECT id, date, montant_restant, 0 FROM docs WHERE kind=?1 AND boutique_id=?2 AND fournisseur_id=?3 AND statut=?4"
         " ORDER BY date",
         {kOrder, shop, supplier, kRecu}, collect(TraceFournisseurKeys::typeBonCommande));
    // Each query is sorted by itself, so the two runs still have to be brought into one date
    // order. Stability keeps deliveries ahead of orders of the same date, and same() compares
    // position by position.
    std::stable_sort(impayes.begin(), impayes.end(),
                     [](const DocumentImpaye& a, const DocumentImpaye& b) { return a.dateDocument < b.dateDocument; });
    return impayes;
}

bool same(const FournisseurSolde& a, const FournisseurSolde& b) { return a == b; }
bool same(const std::vector<DocumentImpaye>& a, const std::vector<DocumentImpaye>& b) {
    // The form with both ends makes lists of different lengths unequal instead of reading past the
    // shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const DocumentImpaye& x, const DocumentImpaye& y) {
        return x.documentId == y.documentId && x.documentType == y.documentType && x.dateDocument == y.dateDocument &&
               x.montantRestant == y.montantRestant;
    });
}

int unpaid(const FournisseurSolde& s) { return s.nbLivraisonsImpayees + s.nbBonsImpayes; }
int unpaid(const std::vector<DocumentImpaye>& v) { return int(v.size()); }

// The service's call timed at each iteration, the raw query beside it outside the time; ratio
// is the service's median over raw's of the same iterations.
template <typename Result>
void serviceAgainstRaw(benchmark::State& state, const std::function<QCoro::Task<Result>()>& service, const std::function<Result()>& raw) {
    // Fetched before the loop, so that making or opening the stores is not timed.
    Account& a = Account::get();
    const qint64 read = a.client->docsRead;
    std::vector<double> serviceMs, rawMs;
    Result s, r;
    QElapsedTimer t;
    for (auto _ : state) {
        // One timer is restarted for each half. Alternating the two lets a slow spell of the
        // machine weigh on both medians rather than on one.
        t.start();
        s = bench::sync(service());
        serviceMs.push_back(double(t.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        t.start();
        r = raw();
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
        state.ResumeTiming();
    }
    // Compares the results of the last iteration; a difference marks the run as an error.
    if (!same(s, r)) state.SkipWithError("the service's account differs from the plain table's");
    // Documents per iteration: the count is shared by the whole process, so the reading taken
    // before the loop is subtracted.
    state.counters["docs_read"] = double(a.client->docsRead - read) / double(state.iterations());
    state.counters["unpaid"] = unpaid(s);
    state.counters["raw_ms"] = median(rawMs);
    // A service median of 3 ms against 2 ms for raw gives 1.5; above 1 the service is the slower.
    state.counters["ratio"] = median(serviceMs) / median(rawMs);
}

// Converted once here, which keeps the conversion out of the raw query's time. The header's
// strings are defined earlier in this unit, so they are initialized first.
const QByteArray kShopUtf8 = kShop.toUtf8(), kBigSupplierUtf8 = kBigSupplier.toUtf8();

void BM_SoldeBoutique_Service(benchmark::State& state) {
    serviceAgainstRaw<FournisseurSolde>(
        state, [] { return Account::get().service.calculerSoldeBoutique(kShop); }, [] { return rawSolde(kShopUtf8); });
}
void BM_SoldeBoutique_RawSqlite(benchmark::State& state) {
    Fixture::get();  // made or opened outside the time
    // DoNotOptimize keeps the compiler from discarding a balance that nothing else reads.
    for (auto _ : state) benchmark::DoNotOptimize(rawSolde(kShopUtf8));
}

void BM_SoldeFournisseur_Service(benchmark::State& state) {
    serviceAgainstRaw<FournisseurSolde>(
        state, [] { return Account::get().service.calculerSolde(kShop, kBigSupplier); },
        [] { return rawSolde(kShopUtf8, kBigSupplierUtf8); });
}
void BM_SoldeFournisseur_RawSqlite(benchmark::State& state) {
    Fixture::get();  // made or opened outside the time
    for (auto _ : state) benchmark::DoNotOptimize(rawSolde(kShopUtf8, kBigSupplierUtf8));
}

void BM_DocumentsImpayes_Service(benchmark::State& state) {
    serviceAgainstRaw<std::vector<DocumentImpaye>>(
        state, [] { return Account::get().service.getDocumentsImpayes(kShop, kBigSupplier); },
        [] { return rawImpayes(kShopUtf8, kBigSupplierUtf8); });
}
void BM_DocumentsImpayes_RawSqlite(benchmark::State& state) {
    Fixture::get();  // made or opened outside the time
    for (auto _ : state) benchmark::DoNotOptimize(rawImpayes(kShopUtf8, kBigSupplierUtf8));
}

}  // namespace

// Wall time is what counts here, because CPU time would leave out any waiting on the disk or on
// another thread.
BENCHMARK(BM_SoldeBoutique_Service)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_SoldeBoutique_RawSqlite)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_SoldeFournisseur_Service)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_SoldeFournisseur_RawSqlite)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_DocumentsImpayes_Service)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_DocumentsImpayes_RawSqlite)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
