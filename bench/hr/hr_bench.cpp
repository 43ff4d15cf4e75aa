// The March payslips of a company of 500 active employees made by the generator on the embedded
// engine, against raw SQLite doing the same reads through equivalent indexes and writing each
// payslip and its bonuses' move in one transaction per employee, in the same run.
#include "bench_figures.h"
#include "bench_sync.h"
#include "hr_fixture.h"

#include "docdb/json.h"
#include "foundation/app_translations.h"
#include "hr/bulletin_generator_service.h"

#include <QElapsedTimer>
#include <QSet>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

using docdb::Array;
using docdb::Map;
using docdb::Value;
using namespace hrbench;

namespace {

// Raw SQLite's March run: the same reads per employee through its indexes, the payslip built the
// same way, and its row and its bonuses' move in one transaction; then the row read back.
int rawMarch() {
    sqlite3* raw = Fixture::get().kept.raw;
    // These statements are static, so they are prepared once, on the first call, and later calls
    // only bind and step them. They are constructed after the Fixture, so they are finalized
    // before it is destroyed.
    static Stmt employes(raw, "SELECT id, data FROM employes WHERE entreprise_id = ?1 AND status = 'actif'");
    static Stmt made(raw, "SELECT employer_id FROM bulletins WHERE entreprise_id = ?1 AND annee = ?2 AND periode = ?3");
    static Stmt settings(raw, "SELECT data FROM settings WHERE id = ?1");
    // Bonuses already moved to a payslip still count towards the pay. The granted statement below
    // picks out the 'validee' ones, which are the ones to move.
    static Stmt bonuses(raw, "SELECT montant FROM primes WHERE employer_id = ?1 AND annee = ?2 AND periode = ?3"
                             " AND statut IN ('validee', 'integree', 'payee')");
    static Stmt entries(raw, "SELECT entree, sortie, pause FROM pointages WHERE employer_id = ?1 AND valide = 1"
                             " AND date_only BETWEEN ?2 AND ?3");
    static Stmt leave(raw, "SELECT type, date_debut, date_fin, nb FROM conges WHERE employer_id = ?1 AND statut = 'approuve'"
                           " AND date_debut <= ?2");
    static Stmt absences(raw, "SELECT id, type, date_debut, date_fin, data FROM absences WHERE employer_id = ?1"
                              " AND status = 'approuve' AND date_debut BETWEEN ?2 AND ?3");
    static Stmt ytd(raw, "SELECT periode, total_brut, total_net, total_retenues FROM bulletins WHERE employer_id = ?1"
                         " AND annee = ?2 AND statut = 'valide'");
    static Stmt granted(raw, "SELECT id FROM primes WHERE employer_id = ?1 AND annee = ?2 AND periode = ?3 AND statut = 'validee'");
    static Stmt insert(raw, "INSERT INTO bulletins VALUES(?1, ?2, ?3, ?4, ?5, 'brouillon', ?6, ?7, ?8, ?9)");
    static Stmt integrate(raw, "UPDATE primes SET statut = 'integree', bulletin_id = ?2 WHERE id = ?1");
    static Stmt readBack(raw, "SELECT data FROM bulletins WHERE id = ?1");
    const qint64 from = monthStart().toMSecsSinceEpoch(), to = monthEnd().toMSecsSinceEpoch();
    const QByteArray entreprise = utf8(kEntreprise), march = utf8(kMarch);

    // The staff list is read in full and its statement reset before the first write, so no SELECT
    // on employes stays open across the per-employee transactions.
    std::vector<std::pair<QByteArray, Map>> staff;
    employes.text(1, entreprise);
    while (employes.row()) staff.emplace_back(employes.colText(0), docdb::json::read(employes.colText(1)).toMap());
    employes.reset();
    QSet<QByteArray> done;
    made.text(1, entreprise).integer(2, kYear).text(3, march);
    while (made.row()) done.insert(made.colText(0));
    made.reset();
    int count = 0;
    for (const auto& [id, file] : staff) {
        // Skipped employees are not counted either, so a second call without undoMarch() in
        // between returns 0.
        if (done.contains(id)) continue;
        settings.text(1, entreprise);
        Map config;
        // The fixture creates the settings table without rows, so config stays empty and the
        // defaults below apply: overtime after 8 hours a day, 22 working days a month, 8 hours a
        // day.
        if (settings.row()) config = docdb::json::read(settings.colText(0)).toMap();
        settings.reset();
        const double seuil = config.value("heures_sup_seuil_jour", Value(8.0)).toDouble();
        const qint64 days = config.value("jours_ouvres_mois", Value(22)).toInt(), hoursADay = config.value("heures_par_jour", Value(8)).toInt();
        const double S = double(file.value("salaire_base").toInt());
        double Bn = 0;
        bonuses.text(1, id).integer(2, kYear).text(3, march);
        while (bonuses.row()) Bn += double(bonuses.colInt(0));
        bonuses.reset();
        double N = 0, H = 0;
        entries.text(1, id).integer(2, from).integer(3, to);
        while (entries.row()) {
            // Milliseconds become whole minutes, less the pause, then hours. A day from 08:00 to
            // 18:00 without a pause is 600 minutes, or 10 hours: 8 go to N and 2 to H.
            const double hours = double((entries.colInt(1) - entries.colInt(0)) / 60000 - entries.colInt(2)) / 60.0;
            N += std::min(hours, seuil);
            H += std::max(0.0, hours - seuil);
        }
        entries.reset();
        qint64 L = 0;
        leave.text(1, id).integer(2, to);
        // The query bounds only the start date, so the type and the overlap with the month are
        // tested here. Leave that touches the month adds its whole nb. L is only reported on the
        // payslip: it adds no line and changes no total.
        while (leave.row())
            if (leave.colText(0) == "paye" && leave.colInt(2) >= from && leave.colInt(1) <= to) L += leave.colInt(3);
        leave.reset();
        Array kept;
        qint64 D = 0;
        absences.text(1, id).integer(2, from).integer(3, to);
        while (absences.row()) {
            // The stored absence text has no "id", so it is put back from the key column before
            // the absence is embedded in the payslip.
            Map a = docdb::json::read(absences.colText(4)).toMap();
            a.insert("id", QString::fromUtf8(absences.colText(0)));
            // Other types are still listed on the payslip but deduct nothing. Both end dates
            // count, hence the + 1: from the 16th to the 17th is one day apart and gives 2.
            if (absences.colText(1) == "conge_sans_solde" || absences.colText(1) == "non_justifiee")
                D += (absences.colInt(3) - absences.colInt(2)) / 86400000 + 1;
            kept.push_back(std::move(a));
        }
        absences.reset();
        // R is the pay for an hour and J for a day. A salary of 352000 gives 352000 / 176 = 2000
        // and 352000 / 22 = 16000.
        const double R = S / double(days * hoursADay), J = S / double(days);
        // The first 50 overtime hours are paid at 1.25 and the rest at 1.5. With R at 2000, 16
        // hours give 40000, and 60 hours give 125000 + 30000 = 155000.
        const double O = std::min(H, 50.0) * R * 1.25 + std::max(0.0, H - 50) * R * 1.5;
        Array lines;
        const auto line = [&lines](const char* key, const char* type, double base, double taux, double gain, double retenue) {
            lines.push_back(Map{{"libelle", AppTranslations::tr(QString::fromLatin1(key))}, {"base", base}, {"taux", taux},
                                {"gain", gain}, {"retenue", retenue}, {"type", type}});
        };
        line("bulletin_line_base_salary", "normal", S, 1, S, 0);
        if (Bn > 0) line("bulletin_line_primes", "prime", Bn, 1, Bn, 0);
        // Here base times taux is not the gain, because the 1.25 and 1.5 factors are already
        // inside O: 16 × 2000 is 32000 while the gain is 40000.
        if (O > 0) line("bulletin_line_overtime", "heures_sup", H, R, O, 0);
        if (D * J > 0) line("bulletin_line_unpaid_absence", "deduction", J, double(D), 0, double(D) * J);
        line("bulletin_line_income_tax", "deduction", S, 1, 0, double(file.value("impot_revenu").toInt()));
        line("bulletin_line_health_insurance", "deduction", S, 1, 0, double(file.value("mutuelle_sante").toInt()));
        double G = 0, T = 0;
        // The totals come from the lines themselves, so an amount without a line never reaches
        // them. For employee 0, G = 352000 + 25000 + 40000 = 417000 and T = 32000 + 15000 + 5000 =
        // 52000.
        for (const Value& l : lines) {
            G += l.toMap().value("gain").toDouble();
            T += l.toMap().value("retenue").toDouble();
        }
        // The year's totals start from this payslip, then take the validated ones of earlier
        // months. Employee 0 has 300000 for each of January and February, so yb = 1017000 and yn =
        // 965000.
        double yb = G, yn = G - T, yr = T;
        ytd.text(1, id).integer(2, kYear);
        while (ytd.row())
            if (ytd.colText(0).toInt() < 3) {
                yb += ytd.colReal(1);
                yn += ytd.colReal(2);
                yr += ytd.colReal(3);
            }
        ytd.reset();
        // The ids are collected before any update, because the move changes statut, a column of
        // the index this query can walk.
        QList<QByteArray> grantedIds;
        granted.text(1, id).integer(2, kYear).text(3, march);
        while (granted.row()) grantedIds << granted.colText(0);
        granted.reset();
        const QByteArray pid = id + "_2026_03";
        const QDateTime now = QDateTime::currentDateTime();
        const Map payslip{{"employe", file}, {"employer_id", QString::fromUtf8(id)}, {"entreprise_id", kEntreprise}, {"periode", kMarch},
                          {"annee", kYear}, {"date_bulletin", Value(now)}, {"periode_debut", Value(monthStart())},
                          {"periode_fin", Value(monthEnd())}, {"date_paiement", Value(now)},
                          {"numero_bulletin", QStringLiteral("202603-") + QString::fromUtf8(id.left(8))}, {"lignes", lines},
                          {"absences", kept}, {"heures_travaillees", N}, {"heures_supplementaires", H},
                          {"heures_estimees", false}, {"conges_payes", L}, {"ytd_brut", yb}, {"ytd_net", yn},
                          {"ytd_retenues", yr}, {"commentaire", Value()}, {"statut", "brouillon"}, {"total_brut", G},
                          {"total_retenues", T}, {"total_net", G - T}};
        // The payslip and its bonuses' new status commit together, so a bonus is never marked
        // 'integree' without its payslip being there.
        exec(raw, "BEGIN");
        insert.text(1, pid).text(2, entreprise).text(3, id).integer(4, kYear).text(5, march).real(6, G).real(7, G - T).real(8, T)
            .text(9, json(payslip)).run();
        for (const QByteArray& b : grantedIds) integrate.text(1, b).text(2, pid).run();
        exec(raw, "COMMIT");
        // Reading after the COMMIT checks that the row is there. The parsed result is dropped, but
        // its cost belongs in the measured time.
        readBack.text(1, pid);
        if (!readBack.row()) throw std::runtime_error("raw SQLite lost a payslip");
        (void)docdb::json::read(readBack.colText(0));
        readBack.reset();
        ++count;
    }
    return count;
}

// Each iteration pays March on both sides and then undoes it. The framework's clock covers the
// generator, while the raw run and the undo fall in the paused part; a separate timer gives each
// side its own figure for the ratio.
void BM_PayrollMarch500(benchmark::State& state) {
    Fixture& f = Fixture::get();
    undoMarch();  // a run cut short leaves its payslips
    std::vector<double> serviceMs, rawMs;
    QElapsedTimer t;
    for (auto _ : state) {
        const BulletinGeneratorService generator(f.sources());
        t.start();
        const int made = bench::sync(generator.genererPourEntreprise(kYear, kEntreprise, kMarch));
        serviceMs.push_back(double(t.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        // A short count would compare unequal work, so it stops the benchmark instead of giving a
        // ratio.
        if (made != kEmployees) throw std::runtime_error("the generator made " + std::to_string(made) + " payslips");
        t.start();
        const int rawMade = rawMarch();
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
        if (rawMade != kEmployees) throw std::runtime_error("raw SQLite made " + std::to_string(rawMade) + " payslips");
        // This must come before the next iteration, since rawMarch() skips employees who already
        // have a payslip. It stays inside the pause so its writes are not measured.
        undoMarch();
        state.ResumeTiming();
    }
    // Medians keep one slow iteration from moving the figures. A ratio above 1 means the generator
    // took longer: 900 ms against 600 ms gives 1.5.
    state.counters["raw_ms"] = median(rawMs);
    state.counters["ratio"] = median(serviceMs) / median(rawMs);
}

}  // namespace

// The timing lists are local to the function, so each repetition reports the median of its own
// three iterations.
BENCHMARK(BM_PayrollMarch500)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
