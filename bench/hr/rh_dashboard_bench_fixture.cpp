/*
 * Builds one company's records twice, as documents on the embedded engine and as rows in raw
 * SQLite, and hands the benchmark a single fixture over both. rhdbBuild makes each document once
 * and writes it to both sides, so the two hold the same data. The engine takes it in batches
 * committed as they fill, raw SQLite in one transaction. The fixture's constructor opens the
 * stores with that builder, then gives the database and the clock to the shared process object,
 * which sources() reads; so the fixture must exist before its sources are used.
 */
#include "rh_dashboard_bench_fixture.h"

#include "bench_process.h"
#include "bench_sync.h"

#include "docdb/json.h"
#include "hr/hr_days.h"

using docdb::Map;
using docdb::Value;
using hrbench::exec;
using hrbench::json;
using hrbench::Stmt;
using hrbench::utf8;

namespace rhdashbench {

namespace {
QString rhdbEmployee(int i) { return QStringLiteral("emp%1").arg(i, 4, 10, QLatin1Char('0')); }
QString rhdbShop(int i) { return QStringLiteral("B%1").arg(i % kShops); }
// By number: 0 to 449 actif, 450 to 479 conge, 480 to 499 suspendu. Shops go round by five, so
// each shop gets 90, 6 and 4 of them.
const char* rhdbStatus(int i) { return i < kActive ? "actif" : (i < kActive + 30 ? "conge" : "suspendu"); }
QDateTime rhdbDay(int month, int day) { return QDateTime(QDate(2026, month, day), QTime(0, 0)); }

// Each record's queried fields in columns under the indexes the dashboard's queries use, the
// document as text beside them.
void rhdbBuild(const bench::KeptStores& kept) {
    sqlite3* raw = kept.raw;
    // The journal mode is set before BEGIN, as SQLite can't change to WAL inside a transaction.
    // The indexes put columns tested for equality first and a ranged one last, as date_debut in
    // absences_s.
    exec(raw, "PRAGMA journal_mode=WAL;"
              "CREATE TABLE employes(id TEXT PRIMARY KEY, entreprise_id TEXT, boutique_id TEXT, status TEXT, nom TEXT,"
              " salaire REAL, data TEXT);"
              "CREATE INDEX employes_e ON employes(entreprise_id, status);"
              "CREATE INDEX employes_b ON employes(boutique_id, status);"
              "CREATE TABLE pointages(id TEXT PRIMARY KEY, entreprise_id TEXT, boutique_id TEXT, employer_id TEXT, date_only INTEGER,"
              " entree INTEGER, data TEXT);"
              "CREATE INDEX pointages_d ON pointages(entreprise_id, date_only, boutique_id);"
              "CREATE TABLE absences(id TEXT PRIMARY KEY, entreprise_id TEXT, employer_id TEXT, status TEXT, date_debut INTEGER,"
              " date_fin INTEGER, nom TEXT, data TEXT);"
              "CREATE INDEX absences_s ON absences(entreprise_id, status, date_debut);"
              "CREATE TABLE conges(id TEXT PRIMARY KEY, entreprise_id TEXT, statut TEXT, nom TEXT, data TEXT);"
              "CREATE INDEX conges_s ON conges(entreprise_id, statut);"
              "CREATE TABLE primes(id TEXT PRIMARY KEY, entreprise_id TEXT, annee INTEGER, periode TEXT, montant REAL, data TEXT);"
              "CREATE INDEX primes_m ON primes(entreprise_id, annee, periode);"
              "CREATE TABLE bulletins(id TEXT PRIMARY KEY, entreprise_id TEXT, employer_id TEXT, annee INTEGER, periode TEXT,"
              " total_net REAL, data TEXT);"
              "CREATE INDEX bulletins_m ON bulletins(entreprise_id, annee, periode);"
              "CREATE TABLE contrats(id TEXT PRIMARY KEY, entreprise_id TEXT, actif INTEGER, date_fin INTEGER, nom TEXT, data TEXT);"
              "CREATE INDEX contrats_a ON contrats(entreprise_id, actif);");
    docdb::Database db(kept.docdb);
    Stmt emp(raw, "INSERT INTO employes VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    Stmt ptg(raw, "INSERT INTO pointages VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    Stmt abs(raw, "INSERT INTO absences VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    Stmt cng(raw, "INSERT INTO conges VALUES(?1, ?2, ?3, ?4, ?5)");
    Stmt prm(raw, "INSERT INTO primes VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    Stmt bul(raw, "INSERT INTO bulletins VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    Stmt ctr(raw, "INSERT INTO contrats VALUES(?1, ?2, 1, ?3, ?4, ?5)");
    exec(raw, "BEGIN");
    docdb::WriteBatch batch = db.batch();
    // Fills the current batch, commits it on reaching kMaxWrites and starts a new one, so the
    // loops below don't count their writes. What is left over must be committed after the last
    // put.
    const auto put = [&](const QString& path, const Map& data) {
        batch.set(db.doc(path), data);
        if (batch.size() == docdb::WriteBatch::kMaxWrites) {
            bench::sync(batch.commit());
            batch = db.batch();
        }
    };
    const QByteArray E = utf8(kEntreprise);
    // The clock's fixed start, not its running time, so the stored dates are the same whenever the
    // stores are built.
    const QDateTime now = DashboardClock::start();
    const QDateTime today = HrDays::dayStart(now);
    // The short employee copy carried inside other documents, at the index of the employee's
    // number. It is pushed before the employee's payslips, bonuses and contract, which take
    // copies.back(); entries, absences and leave requests look it up by number later.
    std::vector<Map> copies;
    for (int i = 0; i < kEmployees; ++i) {
        const QString id = rhdbEmployee(i);
        const QString nom = QStringLiteral("Employé %1").arg(i);
        const double salaire = 350000 + i * 100;
        const Map shop{{"id", rhdbShop(i)}, {"nom", "Boutique"}, {"entreprise", Map{{"id", kEntreprise}}}};
        const Map file{{"nom", nom}, {"poste", "Vendeur"}, {"salaire_base", salaire}, {"status", rhdbStatus(i)},
                       {"telephone", "620000000"}, {"boutique", shop}, {"entreprise", Map{{"id", kEntreprise}}}};
        copies.push_back(Map{{"id", id}, {"nom", nom}, {"poste", "Vendeur"}});
        put("employes/" + id, file);
        emp.text(1, utf8(id)).text(2, E).text(3, utf8(rhdbShop(i))).text(4, rhdbStatus(i)).text(5, utf8(nom)).real(6, salaire)
            .text(7, json(file)).run();
        // Payslips of January to October: 5,000.
        for (int m = 1; m <= 10; ++m) {
            const QString pid = QStringLiteral("%1_2026_%2").arg(id).arg(m, 2, 10, QLatin1Char('0'));
            // Two digits, as the dashboard's raw query asks for it: "04", not "4".
            const QString periode = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
            const double net = 300000 + i;
            const Map slip{{"employe", copies.back()}, {"employer_id", id}, {"entreprise_id", kEntreprise}, {"annee", 2026},
                           {"periode", periode}, {"total_brut", net}, {"total_net", net}, {"total_retenues", 0.0}, {"statut", "valide"}};
            put("bulletins/" + pid, slip);
            bul.text(1, utf8(pid)).text(2, E).text(3, utf8(id)).integer(4, 2026).text(5, utf8(periode)).real(6, net).text(7, json(slip)).run();
        }
        // Two bonuses each, this month's and last month's: 1,000.
        for (int b = 0; b < 2; ++b) {
            const QString bid = QStringLiteral("%1_b%2").arg(id).arg(b);
            const QString periode = b == 0 ? QStringLiteral("11") : QStringLiteral("10");
            const Map bonus{{"employer", copies.back()}, {"employer_id", id}, {"entreprise_id", kEntreprise}, {"type", "performance"},
                            {"montant", 10000 + b * 5000}, {"statut", "accordee"}, {"annee", 2026}, {"periode", periode}};
            put("primes/" + bid, bonus);
            prm.text(1, utf8(bid)).text(2, E).integer(3, 2026).text(4, utf8(periode)).real(5, 10000 + b * 5000).text(6, json(bonus)).run();
        }
        // One contract each; the first 60 end within thirty days, the others next year.
        const QDateTime end = i < 60 ? now.addSecs(3600 + qint64(i) * 12 * 3600) : rhdbDay(12, 31).addYears(1);
        // Contract i of the first 60 ends 1 + 12 x i hours after the clock's start: number 0 after
        // one hour, number 59 after 709 hours, which is 29 days and 13 hours. The rest end on 31
        // December 2027.
        const Map contract{{"employer", copies.back()}, {"employer_id", id}, {"entreprise_id", kEntreprise}, {"actif", true},
                           {"type_contrat", "CDD"}, {"date_effet", Value(rhdbDay(1, 1))}, {"date_fin", Value(end)}};
        put("contrats_employes/" + id + "_c", contract);
        ctr.text(1, utf8(id + "_c")).text(2, E).integer(3, end.toMSecsSinceEpoch()).text(4, utf8(nom)).text(5, json(contract)).run();
    }
    // 10,520 entries on the 1st to the 17th, 480 today.
    for (int k = 0; k < 11000; ++k) {
        const bool isToday = k >= 10520;
        const int i = isToday ? k - 10520 : k % kEmployees;
        // For the past entries k / 500 runs from 0 to 21 and wraps at 17, so the 1st to the 4th
        // get 1,000 entries each, the 5th gets 520 and the 6th to the 17th get 500 each. Today's
        // entries go to employees 0 to 479.
        const QDateTime day = isToday ? today : HrDays::dayStart(rhdbDay(11, 1 + (k / kEmployees) % 17));
        const QDateTime in = day.addSecs(8 * 3600);
        const QString pid = QStringLiteral("p%1").arg(k, 5, 10, QLatin1Char('0'));
        const QString eid = rhdbEmployee(i);
        const Map entry{{"employer_id", eid}, {"entreprise_id", kEntreprise}, {"date_only", Value(day)}, {"source", "manuel"},
                        {"employer", copies[std::size_t(i)]}, {"entree", Value(in)}, {"sortie", Value()}, {"pause_minutes", 0},
                        {"boutique_id", rhdbShop(i)}, {"valide", true}};
        put("pointages/" + pid, entry);
        ptg.text(1, utf8(pid)).text(2, E).text(3, utf8(rhdbShop(i))).text(4, utf8(eid)).integer(5, day.toMSecsSinceEpoch())
            .integer(6, in.toMSecsSinceEpoch()).text(7, json(entry)).run();
    }
    // 300 absences: 20 pending, 30 approved this month (ten of them covering today), 250 approved before.
    for (int a = 0; a < 300; ++a) {
        // 7 shares no factor with 500, so the 300 absences fall on 300 different employees.
        const int i = (a * 7) % kEmployees;
        const QString eid = rhdbEmployee(i);
        const char* status = a < 20 ? "en_attente" : "approuve";
        // Pending ones lie ahead, on 20 and 21 November. Those with a from 20 to 29 run from the
        // 17th to the 19th and so cover today; the next twenty start between the 2nd and the 11th
        // and end the day after; the rest are on the 5th and 6th of January to October.
        QDateTime debut, fin;
        if (a < 20) debut = rhdbDay(11, 20), fin = rhdbDay(11, 21);
        else if (a < 30) debut = rhdbDay(11, 17), fin = rhdbDay(11, 19);
        else if (a < 50) debut = rhdbDay(11, 2 + a % 10), fin = rhdbDay(11, 3 + a % 10);
        else debut = rhdbDay(1 + a % 10, 5), fin = rhdbDay(1 + a % 10, 6);
        const QString aid = QStringLiteral("a%1").arg(a, 3, 10, QLatin1Char('0'));
        const Map absence{{"employer", copies[std::size_t(i)]}, {"employer_id", eid}, {"entreprise_id", kEntreprise},
                          {"date_debut", Value(debut)}, {"date_fin", Value(fin)}, {"type", "maladie"}, {"status", status}};
        put("absences/" + aid, absence);
        abs.text(1, utf8(aid)).text(2, E).text(3, utf8(eid)).text(4, status).integer(5, debut.toMSecsSinceEpoch())
            .integer(6, fin.toMSecsSinceEpoch()).text(7, utf8(copies[std::size_t(i)].value("nom").toString())).text(8, json(absence)).run();
    }
    // 150 leave requests, 40 pending.
    for (int c = 0; c < 150; ++c) {
        // c x 3 stays below 500 for 150 requests, so no employee has two.
        const int i = (c * 3) % kEmployees;
        const char* statut = c < 40 ? "enAttente" : "approuve";
        const QString cid = QStringLiteral("c%1").arg(c, 3, 10, QLatin1Char('0'));
        const Map leave{{"employer", copies[std::size_t(i)]}, {"employer_id", rhdbEmployee(i)}, {"entreprise_id", kEntreprise},
                        {"date_debut", Value(rhdbDay(12, 1))}, {"date_fin", Value(rhdbDay(12, 5))}, {"type", "annuel"},
                        {"statut", statut}, {"nb_jours_ouvres", 5}};
        put("conges/" + cid, leave);
        cng.text(1, utf8(cid)).text(2, E).text(3, statut).text(4, utf8(copies[std::size_t(i)].value("nom").toString()))
            .text(5, json(leave)).run();
    }
    // put commits full batches only, so the remainder goes here; an empty batch, left when the
    // writes divide evenly, is skipped.
    if (batch.size() > 0) bench::sync(batch.commit());
    exec(raw, "COMMIT");
}
}  // namespace

// The session is given the address of rights, which is declared before it and so is already
// constructed.
Fixture::Fixture()
    : session(Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Mariama"}, {"role", "RH"}, {"entreprise", Map{{"id", kEntreprise}}}}),
              &rights) {
    kept = bench::openKeptStores(DORVIK_HR_BENCH_DIR, QStringLiteral("rh_dashboard"), kVersion, rhdbBuild);
    // Run here so that its cost doesn't fall inside the first timed load.
    kept.docdb->integrity();
    benchProcess().useDatabase(kept.docdb);
    // The clock is a member of a fixture that lives until the process ends, so its address stays
    // good during the benchmarks.
    benchProcess().useClock(&clock);
}

HrSources Fixture::sources() { return HrSources{benchProcess().db(), benchProcess().clock(), session, benchProcess().guard()}; }

// Built on the first call, when the stores are opened, and shared from then on.
Fixture& Fixture::get() {
    static Fixture f;
    return f;
}

}  // namespace rhdashbench
