// The HR dashboard's load for one shop (the indicators' snapshot and the company's alerts,
// started together) on the embedded engine, against raw SQLite's equivalent queries through the
// same indexes, in the same run.
#include "bench_figures.h"
#include "bench_sync.h"
#include "rh_dashboard_bench_fixture.h"

#include "foundation/app_translations.h"
#include "hr/rh_notification_service.h"
#include "hr/rh_stats_keys.h"
#include "hr/rh_stats_service.h"

#include <QElapsedTimer>
#include <QSet>

#include <benchmark/benchmark.h>

#include <stdexcept>

using namespace rhdashbench;
using hrbench::Stmt;
using hrbench::utf8;

namespace {

struct RawLoad {
    qint64 actifs = 0, presents = 0, absents = 0, alerts = 0;
};

// The services are locals of the coroutine, so they live in its frame until both tasks have
// finished. A QCoro task starts running as soon as it is called, so the snapshot and the alerts
// are both under way before the first co_await; awaiting each call where it is made would run them
// one after the other.
QCoro::Task<std::pair<QVariantMap, std::vector<RhAlerte>>> rhdbLoad(HrSources sources) {
    RhStatsService stats(sources);
    RhNotificationService notifications(sources);
    auto snapshot = stats.snapshot(kShop, kEntreprise);
    auto alerts = notifications.getAlerts(kEntreprise);
    QVariantMap s = co_await snapshot;
    std::vector<RhAlerte> a = co_await alerts;
    co_return std::make_pair(std::move(s), std::move(a));
}

// Raw SQLite's statements: the rows found through the same indexes; the values the service
// reads of each document taken from its columns, or (fromDocuments) read out of the stored
// document's JSON as the service reads them out of the engine's documents.
struct RawStatements {
    Stmt shopStaff, countLeave, countAbsence, yearMass, monthSlips, bonuses, entries, absentToday, monthAbsences, pendingLeave,
        pendingAbsence, contracts, companyStaff, lastMonth;
    // Picks where a selected value comes from: v(true, "nom", "employer.nom") gives
    // json_extract(data, '$.employer.nom'), and with false it gives the column nom. The path may
    // go into nested objects. The WHERE clauses are written with plain columns in both forms, so
    // the same indexes serve both and the difference between them is the reading of JSON.
    static QByteArray v(bool doc, const char* column, const char* path) {
        return doc ? QByteArray("json_extract(data, '$.") + path + "')" : QByteArray(column);
    }
    // A timestamp in milliseconds.
    static QByteArray ms(bool doc, const char* column) {
        // The column already holds milliseconds, while the document's timestamp is an object whose
        // _seconds must be multiplied by 1000. The fixture's dates fall on whole seconds, so both
        // forms give the same number.
        return doc ? QByteArray("json_extract(data, '$.") + column + "._seconds') * 1000" : QByteArray(column);
    }
    // Each joined query text is a temporary that dies once its member is initialised, so
    // constData() is good only while that Stmt is being constructed. The three COUNT queries read
    // no document and are the same in both sets.
    RawStatements(sqlite3* raw, bool d)
        : shopStaff(raw, QByteArray("SELECT id, " + v(d, "status", "status") + ", " + v(d, "salaire", "salaire_base") +
                             " FROM employes WHERE boutique_id = ?1").constData()),
          countLeave(raw, "SELECT COUNT(*) FROM conges WHERE entreprise_id = ?1 AND statut = 'enAttente'"),
          countAbsence(raw, "SELECT COUNT(*) FROM absences WHERE entreprise_id = ?1 AND status = 'en_attente'"),
          yearMass(raw, QByteArray("SELECT " + v(d, "total_net", "total_net") + " FROM bulletins WHERE entreprise_id = ?1 AND annee = ?2").constData()),
          monthSlips(raw, "SELECT COUNT(*) FROM bulletins WHERE entreprise_id = ?1 AND annee = ?2 AND periode = ?3"),
          bonuses(raw, QByteArray("SELECT " + v(d, "montant", "montant") + " FROM primes WHERE entreprise_id = ?1 AND annee = ?2 AND periode = ?3").constData()),
          entries(raw, QByteArray("SELECT " + v(d, "employer_id", "employer_id") + ", " + v(d, "entree", "entree") +
                           " FROM pointages WHERE entreprise_id = ?1 AND date_only = ?2 AND boutique_id = ?3").constData()),
          absentToday(raw, QByteArray("SELECT " + v(d, "employer_id", "employer_id") + ", date_debut, " + ms(d, "date_fin") +
                               " FROM absences WHERE entreprise_id = ?1 AND status = 'approuve' AND date_debut <= ?2").constData()),
          monthAbsences(raw, QByteArray("SELECT date_debut, " + ms(d, "date_fin") +
                                 " FROM absences WHERE entreprise_id = ?1 AND status = 'approuve' AND date_debut BETWEEN ?2 AND ?3").constData()),
          pendingLeave(raw, QByteArray("SELECT " + v(d, "nom", "employer.nom") + " FROM conges WHERE entreprise_id = ?1 AND statut = 'enAttente'").constData()),
          pendingAbsence(raw, QByteArray("SELECT " + v(d, "nom", "employer.nom") + " FROM absences WHERE entreprise_id = ?1 AND status = 'en_attente'").constData()),
          contracts(raw, QByteArray("SELECT " + ms(d, "date_fin") + ", " + v(d, "nom", "employer.nom") + " FROM contrats WHERE entreprise_id = ?1 AND actif = 1").constData()),
          companyStaff(raw, QByteArray("SELECT id, " + v(d, "nom", "nom") + " FROM employes WHERE entreprise_id = ?1 AND status = 'actif'").constData()),
          lastMonth(raw, QByteArray("SELECT " + v(d, "employer_id", "employer_id") +
                             " FROM bulletins WHERE entreprise_id = ?1 AND annee = ?2 AND periode = ?3").constData()) {}
};

RawLoad rawLoad(bool fromDocuments) {
    sqlite3* raw = Fixture::get().kept.raw;
    // Both sets are made on the first call, whichever form it asks for, and kept for the process.
    // That cost lands in the first raw time taken, which the median over ten iterations absorbs.
    static RawStatements columns(raw, false), documents(raw, true);
    RawStatements& st = fromDocuments ? documents : columns;
    Stmt& shopStaff = st.shopStaff;
    Stmt& countLeave = st.countLeave;
    Stmt& countAbsence = st.countAbsence;
    Stmt& yearMass = st.yearMass;
    Stmt& monthSlips = st.monthSlips;
    Stmt& bonuses = st.bonuses;
    Stmt& entries = st.entries;
    Stmt& absentToday = st.absentToday;
    Stmt& monthAbsences = st.monthAbsences;
    Stmt& pendingLeave = st.pendingLeave;
    Stmt& pendingAbsence = st.pendingAbsence;
    Stmt& contracts = st.contracts;
    Stmt& companyStaff = st.companyStaff;
    Stmt& lastMonth = st.lastMonth;
    const QByteArray E = utf8(kEntreprise), shop = utf8(kShop);
    // One reading of the moving clock serves the whole pass, so the day, the month and the
    // contracts' horizon agree with each other.
    const QDateTime now = Fixture::get().clock.now();
    const QDateTime dayStart(now.date(), QTime(0, 0)), dayEnd(now.date(), QTime(23, 59, 59));
    const QDateTime monthStart(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
    const QDateTime monthEnd(QDate(now.date().year(), now.date().month(), now.date().daysInMonth()), QTime(23, 59, 59));
    const int Y = now.date().year();
    // periode is stored as two-digit text, so March must be asked for as "03"; without the
    // padding, January to September would match nothing.
    const QByteArray P = QByteArray::number(now.date().month()).rightJustified(2, '0');
    RawLoad out;

    // The shop's active employees, gathered first because the present and absent counts below
    // filter on them. In the fixture B0 has every fifth employee: 100 in total, 90 active, 6 on
    // leave and 4 suspended.
    QSet<QByteArray> active;
    double masse = 0;
    qint64 total = 0, enConge = 0;
    shopStaff.text(1, shop);
    while (shopStaff.row()) {
        ++total;
        const QByteArray status = shopStaff.colText(1);
        if (status == "conge") ++enConge;
        if (status != "actif") continue;
        active.insert(shopStaff.colText(0));
        masse += shopStaff.colReal(2);
    }
    // A statement that has been stepped must be reset before it is bound again, or SQLite refuses
    // the bind.
    shopStaff.reset();
    const auto one = [](Stmt& s) {
        const qint64 n = s.row() ? s.colInt(0) : 0;
        s.reset();
        return n;
    };
    countLeave.text(1, E);
    const qint64 leave = one(countLeave);
    countAbsence.text(1, E);
    const qint64 absence = one(countAbsence);
    double year = 0;
    yearMass.text(1, E).integer(2, Y);
    while (yearMass.row()) year += yearMass.colReal(0);
    yearMass.reset();
    monthSlips.text(1, E).integer(2, Y).text(3, P);
    const qint64 slips = one(monthSlips);
    double primes = 0;
    bonuses.text(1, E).integer(2, Y).text(3, P);
    while (bonuses.row()) primes += bonuses.colReal(0);
    bonuses.reset();
    // A set, so an employee with several entries today is present once. date_only is matched by
    // equality, so dayStart must be the very millisecond stored. The fixture's 480 entries today
    // give B0 96 rows, of which the 90 of active employees remain.
    QSet<QByteArray> present;
    entries.text(1, E).integer(2, dayStart.toMSecsSinceEpoch()).text(3, shop);
    while (entries.row())
        if (active.contains(entries.colText(0))) present.insert(entries.colText(0));
    entries.reset();
    // The index takes the query as far as absences begun by tonight; the end date is tested here,
    // and the active set narrows the company's rows to the shop. Ten absences cover the 18th, two
    // of them in B0 (employees 140 and 175).
    QSet<QByteArray> absents;
    absentToday.text(1, E).integer(2, dayEnd.toMSecsSinceEpoch());
    while (absentToday.row())
        if (active.contains(absentToday.colText(0)) && absentToday.colInt(2) >= dayStart.toMSecsSinceEpoch()) absents.insert(absentToday.colText(0));
    absentToday.reset();
    // Both ends count: the 17th to the 19th is 2 days apart plus 1, so 3. An absence belongs to
    // the month it begins in, with its full length. The fixture gives 10 x 3 + 20 x 2 = 70 days.
    qint64 days = 0;
    monthAbsences.text(1, E).integer(2, monthStart.toMSecsSinceEpoch()).integer(3, monthEnd.toMSecsSinceEpoch());
    while (monthAbsences.row()) days += (monthAbsences.colInt(1) - monthAbsences.colInt(0)) / 86400000 + 1;
    monthAbsences.reset();
    const double rate = RhStatsService::tauxAbsenteisme(days, RhStatsService::joursOuvresEntre(monthStart, monthEnd), qint64(active.size()));
    // These sums are not returned; without this the compiler could drop the work behind them and
    // the raw time would shrink.
    benchmark::DoNotOptimize(masse + year + primes + rate + double(total + enConge + leave + absence + slips));

    // The alerts, with their texts made as the service makes them.
    std::vector<RhAlerte> alerts;
    pendingLeave.text(1, E);
    while (pendingLeave.row())
        alerts.push_back({AppTranslations::tr("rh_alert_leave_pending_title"),
                          AppTranslations::trParams("rh_alert_leave_pending_msg", {{"name", QString::fromUtf8(pendingLeave.colText(0))}}),
                          RhAlerte::high, RhAlerte::congeAttente});
    pendingLeave.reset();
    pendingAbsence.text(1, E);
    while (pendingAbsence.row())
        alerts.push_back({AppTranslations::tr("rh_alert_absence_pending_title"),
                          AppTranslations::trParams("rh_alert_absence_pending_msg", {{"name", QString::fromUtf8(pendingAbsence.colText(0))}}),
                          RhAlerte::medium, RhAlerte::absenceAttente});
    pendingAbsence.reset();
    const qint64 nowMs = now.toMSecsSinceEpoch(), horizon = nowMs + RhNotificationService::kHorizonSeconds * 1000;
    contracts.text(1, E);
    while (contracts.row()) {
        const qint64 end = contracts.colInt(0);
        if (!(nowMs < end && end < horizon)) continue;
        // Whole days, rounded down. At the clock's start, contract 15 ends 181 hours ahead, which
        // is 7 days and high; contract 16 ends 193 hours ahead, which is 8 days and medium.
        const qint64 left = (end - nowMs) / 86400000;
        alerts.push_back({AppTranslations::tr("rh_alert_contract_end_title"),
                          AppTranslations::trParams("rh_alert_contract_end_msg",
                                                    {{"name", QString::fromUtf8(contracts.colText(1))}, {"days", QString::number(left)}}),
                          left > 7 ? RhAlerte::medium : RhAlerte::high, RhAlerte::contratFin});
    }
    contracts.reset();
    std::vector<std::pair<QByteArray, QByteArray>> staff;
    companyStaff.text(1, E);
    while (companyStaff.row()) staff.emplace_back(companyStaff.colText(0), companyStaff.colText(1));
    companyStaff.reset();
    // Counted back from the 1st, so that January gives December and the year asked for below
    // follows it.
    const QDate previous = QDate(Y, now.date().month(), 1).addMonths(-1);
    QSet<QByteArray> paid;
    lastMonth.text(1, E).integer(2, previous.year()).text(3, QByteArray::number(previous.month()).rightJustified(2, '0'));
    while (lastMonth.row()) paid.insert(lastMonth.colText(0));
    lastMonth.reset();
    // Active staff without a payslip last month. The fixture has one for each employee in October,
    // so nothing is added here, though 450 names and 500 payslips are read to find that out.
    for (const auto& [id, nom] : staff)
        if (!paid.contains(id))
            alerts.push_back({AppTranslations::tr("rh_alert_payslip_missing_title"),
                              AppTranslations::trParams("rh_alert_payslip_missing_msg", {{"name", QString::fromUtf8(nom)}, {"period", "10/2026"}}),
                              RhAlerte::low, RhAlerte::bulletinEnRetard});
    // Stable, so alerts of equal rank keep the order they were collected in: leave, absence,
    // contract, payslip.
    std::stable_sort(alerts.begin(), alerts.end(), [](const RhAlerte& a, const RhAlerte& b) {
        return RhNotificationService::rank(a.priority) < RhNotificationService::rank(b.priority);
    });
    out.actifs = qint64(active.size());
    out.presents = qint64(present.size());
    out.absents = qint64(absents.size());
    out.alerts = qint64(alerts.size());
    return out;
}

void BM_RhDashboardLoad_OneShop(benchmark::State& state) {
    Fixture& f = Fixture::get();
    std::vector<double> serviceMs, rawMs, rawJsonMs;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        const auto [stats, alerts] = bench::sync(rhdbLoad(f.sources()));
        serviceMs.push_back(double(t.nsecsElapsed()) / 1e6);
        // The raw passes run with the benchmark's clock stopped and are timed by t; the
        // benchmark's own time covers the service alone.
        state.PauseTiming();
        t.start();
        const RawLoad r = rawLoad(false);
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.start();
        // Both raw forms must agree with each other before the times are used; a mismatch throws,
        // as a ratio between unequal work would mean nothing.
        const RawLoad fromJson = rawLoad(true);
        rawJsonMs.push_back(double(t.nsecsElapsed()) / 1e6);
        // Both sides found the same shop and company.
        if (stats.value(RhStatsKeys::effectifActif).toLongLong() != r.actifs || qint64(alerts.size()) != r.alerts ||
            stats.value(RhStatsKeys::absentsJour).toLongLong() != r.absents || fromJson.alerts != r.alerts ||
            fromJson.absents != r.absents || fromJson.presents != r.presents)
            throw std::runtime_error("the service and raw SQLite disagree");
        state.ResumeTiming();
    }
    state.counters["raw_ms"] = median(rawMs);
    state.counters["service_median_ms"] = median(serviceMs);
    state.counters["ratio"] = median(serviceMs) / median(rawMs);
    state.counters["raw_json_ms"] = median(rawJsonMs);
    state.counters["ratio_json"] = median(serviceMs) / median(rawJsonMs);
}

}  // namespace

// Ten fixed iterations, run three times; each repetition calls the function again with empty
// vectors, so its medians are over ten samples of its own.
BENCHMARK(BM_RhDashboardLoad_OneShop)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

