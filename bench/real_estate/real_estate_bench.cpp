/*
 * Times one load of a rental dashboard through the engine's services, against the same questions
 * put to plain SQLite tables. Both sides fill a Load: engineLoad runs two sweeps and then waits
 * for the figures, alerts and monthly income, while rawLoad runs one statement per question. After
 * its timed loop the engine benchmark compares its last Load with a raw one and reports an error
 * if they differ. The fixture supplies both stores and the fixed now() from which the date bounds
 * are derived, so a bound changed on one side must change on the other.
 */
#include "real_estate_bench_fixture.h"

#include "bench_process.h"
#include "bench_sync.h"

#include "clock/clock.h"
#include "real_estate/immobilier_contrat_service.h"
#include "real_estate/immobilier_echeance_service.h"
#include "real_estate/immobilier_notification_service.h"
#include "real_estate/immobilier_stats_service.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace real_estate_bench;

namespace {

// What the dashboard shows of one load.
struct Load {
    // Rows found by both sweeps together. The fixture's pending rents fall due tomorrow at the
    // earliest and its leases end at least three days ahead, so the raw side counts 0 and the
    // engine has to match it.
    int swept = 0;
    qint64 totalBiens = 0, biensOccupes = 0, revenusMois = 0, nombreImpayes = 0, montantImpayes = 0;
    int alerts = 0;
    // Index 0 is January. The twelve zeros matter: the raw query returns no row for a month
    // without income, and its slot is then left as it is.
    std::vector<qint64> months = std::vector<qint64>(12, 0);
    // Compares every field, so a field added to Load joins the check and has to be filled by both
    // engineLoad and rawLoad.
    friend bool operator==(const Load&, const Load&) = default;
};

// The static keeps the returned reference valid for the whole run, and the user is built on the
// first call only.
const SessionUserSource& owner() {
    static FixedSessionUserSource session = [] {
        Utilisateur u;
        u.id = QStringLiteral("U1");
        u.isRoot = true;
        return FixedSessionUserSource(u);
    }();
    return session;
}

// The two sweeps one after the other, then the figures, the alerts and the year's income
// started together, as the dashboard loads.
Load engineLoad(platform::Clock& clock) {
    const ImmoSources s{docdb::Database(Fixture::get().docdb), clock, owner(), benchProcess().guard(), nullptr};
    const Boutique b = shop();
    Load out;
    out.swept += bench::sync(ImmobilierEcheanceService(s).syncStatutsRetard(b));
    out.swept += bench::sync(ImmobilierContratService(s).syncContratsExpires(b));
    const ImmobilierStatsService stats(s);
    const ImmobilierNotificationService alerts(s);
    auto statsRead = stats.calculateStats(b);
    auto alertsRead = alerts.getAlerts(b);
    auto revenueRead = stats.getRevenusParMois(now().date().year(), b);
    // Waiting starts once all three calls have been made. Waiting on each call as it is made would
    // put the reads one after another and measure a different load.
    const ImmobilierDashboardStats st = bench::sync(std::move(statsRead));
    const ImmobilierAlertes al = bench::sync(std::move(alertsRead));
    const ImmobilierRevenusMensuels rev = bench::sync(std::move(revenueRead));
    out.totalBiens = st.totalBiens;
    out.biensOccupes = st.biensOccupes;
    out.revenusMois = st.revenusMois;
    out.nombreImpayes = st.nombreImpayes;
    out.montantImpayes = st.montantImpayes;
    out.alerts = int(al.alertes.size());
    // The engine keys its months by two digits, so m = 0 reads "01" and m = 11 reads "12"; without
    // the padding the first nine look-ups would use the wrong key.
    for (int m = 0; m < 12; ++m) out.months[m] = rev.parMois.value(QStringLiteral("%1").arg(m + 1, 2, 10, QLatin1Char('0')));
    // A read that reports an index error stops the run here, before its figures can be timed or
    // compared as if they were complete.
    if (!st.indexErrors.empty() || !al.indexErrors.empty() || !rev.indexErrors.empty()) throw std::runtime_error("an index is missing");
    return out;
}

// The same questions asked of plain tables: the two sweeps' reads, the counts and sums, the
// three kinds of alert (ten of each at most) and the income grouped by month.
Load rawLoad(sqlite3* raw) {
    const QByteArray shopId = shop().id.toUtf8();
    const QDateTime today(now().date(), QTime(0, 0));
    const QDate first(now().date().year(), now().date().month(), 1);
    // The bounds are local-time milliseconds and BETWEEN includes both ends. With now() on 16
    // December 2026 the month runs from 1 December 00:00:00 to 31 December 23:59:59, so it ends
    // together with the year.
    const qint64 monthStart = QDateTime(first, QTime(0, 0)).toMSecsSinceEpoch();
    const qint64 monthEnd = QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59)).toMSecsSinceEpoch();
    const qint64 yearStart = QDateTime(QDate(now().date().year(), 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    const qint64 yearEnd = QDateTime(QDate(now().date().year(), 12, 31), QTime(23, 59, 59)).toMSecsSinceEpoch();
    const qint64 at = now().toMSecsSinceEpoch();
    Load out;
    // Prepares, binds, steps and finalizes one statement. The shop is always ?1 and args follow
    // from ?2 in list order, so each query must number its parameters that way; row is called once
    // per result row.
    const auto run = [&](const char* sql, std::initializer_list<qint64> args, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw, sql, -1, &s, nullptr);
        sqlite3_bind_text(s, 1, shopId.constData(), -1, SQLITE_TRANSIENT);
        int i = 2;
        for (qint64 a : args) sqlite3_bind_int64(s, i++, a);
        while (sqlite3_step(s) == SQLITE_ROW) row(s);
        sqlite3_finalize(s);
    };
    // The sweeps are only counted here, not applied: the raw tables stay unchanged from one
    // iteration to the next.
    run("SELECT id FROM transactions WHERE boutique_id=?1 AND statut='En Attente' AND date_prevue<?2", {today.toMSecsSinceEpoch()},
        [&](sqlite3_stmt*) { ++out.swept; });
    run("SELECT id FROM contrats WHERE boutique_id=?1 AND statut='Actif' AND date_fin<?2", {today.toMSecsSinceEpoch()},
        [&](sqlite3_stmt*) { ++out.swept; });
    // A comparison yields 1 or 0 in SQLite, so its sum counts the occupied units. Buildings share
    // the table with their units and are excluded by type.
    run("SELECT count(*), sum(statut='Occupé') FROM biens WHERE boutique_id=?1 AND type<>'Immeuble'", {}, [&](sqlite3_stmt* s) {
        out.totalBiens = sqlite3_column_int64(s, 0);
        out.biensOccupes = sqlite3_column_int64(s, 1);
    });
    run("SELECT coalesce(sum(montant), 0) FROM transactions WHERE boutique_id=?1 AND statut='Payé' AND date_paiement BETWEEN ?2 AND ?3",
        {monthStart, monthEnd}, [&](sqlite3_stmt* s) { out.revenusMois = sqlite3_column_int64(s, 0); });
    run("SELECT count(*), coalesce(sum(montant), 0) FROM transactions WHERE boutique_id=?1 AND statut='En Retard'", {}, [&](sqlite3_stmt* s) {
        out.nombreImpayes = sqlite3_column_int64(s, 0);
        out.montantImpayes = sqlite3_column_int64(s, 1);
    });
    run("SELECT id, locataire_nom, date_prevue FROM transactions WHERE boutique_id=?1 AND statut='En Retard' ORDER BY date_prevue DESC LIMIT 10",
        {}, [&](sqlite3_stmt*) { ++out.alerts; });
    // The window opens at the present moment, not at midnight. The fixture's pending rents fall
    // due at midnight, so those due 1 to 7 days ahead (17 to 23 December) qualify before the limit
    // of ten applies.
    run("SELECT id, date_prevue FROM transactions WHERE boutique_id=?1 AND statut='En Attente' AND date_prevue BETWEEN ?2 AND ?3"
        " ORDER BY date_prevue LIMIT 10",
        {at, at + 7LL * 86400 * 1000}, [&](sqlite3_stmt*) { ++out.alerts; });
    // The LL is needed: 30 × 86400 × 1000 is 2,592,000,000, more than a 32-bit int can hold.
    run("SELECT id, reference, date_fin FROM contrats WHERE boutique_id=?1 AND statut='Actif' AND date_fin BETWEEN ?2 AND ?3"
        " ORDER BY date_fin LIMIT 10",
        {at, at + 30LL * 86400 * 1000}, [&](sqlite3_stmt*) { ++out.alerts; });
    // Months by the local calendar, summed by the database from the covering index.
    run("SELECT CAST(strftime('%m', date_paiement / 1000, 'unixepoch', 'localtime') AS INTEGER), sum(montant) FROM transactions"
        " WHERE boutique_id=?1 AND statut='Payé' AND date_paiement BETWEEN ?2 AND ?3 GROUP BY 1",
        {yearStart, yearEnd}, [&](sqlite3_stmt* s) { out.months[sqlite3_column_int(s, 0) - 1] = sqlite3_column_int64(s, 1); });
    return out;
}

void BM_RealEstateDashboardLoad_Engine(benchmark::State& state) {
    platform::FakeClock clock(now());
    Load r;
    for (auto _ : state) {
        r = engineLoad(clock);
        benchmark::DoNotOptimize(r);
    }
    // Done after the loop so that the raw queries add nothing to the measured time; only the last
    // iteration's Load is checked.
    if (!(r == rawLoad(Fixture::get().raw))) state.SkipWithError("the dashboard's figures differ from the plain tables'");
    state.counters["swept"] = r.swept;
    state.counters["alerts"] = r.alerts;
    state.counters["late"] = double(r.nombreImpayes);
    state.counters["units"] = double(r.totalBiens);
}

void BM_RealEstateDashboardLoad_RawSqlite(benchmark::State& state) {
    // Fetched before the loop, so that opening or filling the stores is not timed here.
    Fixture& o = Fixture::get();
    for (auto _ : state) benchmark::DoNotOptimize(rawLoad(o.raw));
}

}  // namespace

// Real time includes the time spent waiting for results, which this thread's CPU time would leave
// out; the raw side is measured the same way so that the two compare.
BENCHMARK(BM_RealEstateDashboardLoad_Engine)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(BM_RealEstateDashboardLoad_RawSqlite)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);
