/*
 * Builds and serves the company that the HR benchmarks run on, with the same records on the
 * embedded engine and in raw SQLite. The first Fixture::get() opens the kept stores, with
 * buildFixture() as the function that fills them, and hands the engine to the bench process, from
 * which sources() then draws. Stmt and exec() wrap the raw SQLite calls and turn failures to
 * prepare or run into exceptions. Benchmarks write March on both sides and call undoMarch() to put
 * it back, so the ids and statuses used there must match those written by the fill.
 */
#include "hr_fixture.h"

#include "bench_process.h"
#include "bench_sync.h"

#include "docdb/json.h"
#include "hr/employer.h"
#include "hr/hr_days.h"

#include <stdexcept>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace hrbench {

// The number is padded to four digits: 7 gives "emp0007". Document paths and raw keys on both
// sides are built from this id.
QString employeeId(int i) { return QStringLiteral("emp%1").arg(i, 4, 10, QLatin1Char('0')); }
QDateTime marchDay(int d) { return QDateTime(QDate(kYear, 3, d), QTime(0, 0)); }
QDateTime monthStart() { return marchDay(1); }
// The last second of the month, because the queries use it as an inclusive upper bound.
QDateTime monthEnd() { return QDateTime(QDate(kYear, 3, 31), QTime(23, 59, 59)); }

QByteArray json(const Map& m) { return docdb::json::write(Value(m)); }

// Runs one or more statements separated by semicolons, stopping at the first that fails.
void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The text is copied before SQLite's buffer is freed, since the exception outlives it.
        const std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

// If preparing fails, SQLite leaves the handle null, so the throw leaks no statement even though
// the destructor will not run.
Stmt::Stmt(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
}
Stmt::~Stmt() { sqlite3_finalize(s_); }
// Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes at once, so callers can
// pass temporaries such as json(file).
Stmt& Stmt::text(int i, const QByteArray& v) {
    sqlite3_bind_text(s_, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
}
Stmt& Stmt::integer(int i, qint64 v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
}
Stmt& Stmt::real(int i, double v) {
    sqlite3_bind_double(s_, i, v);
    return *this;
}
// The columns of a row can be read until the next step or reset.
bool Stmt::row() { return sqlite3_step(s_) == SQLITE_ROW; }
// For statements that return no rows. The reset at the end lets the caller bind and run the same
// statement again at once.
void Stmt::run() {
    if (sqlite3_step(s_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(s_)));
    reset();
}
// SQLite refuses new bindings on a statement that has been stepped and not reset. Clearing the old
// ones sets every parameter to NULL, so each use must bind them all.
void Stmt::reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
}
qint64 Stmt::colInt(int c) const { return sqlite3_column_int64(s_, c); }
double Stmt::colReal(int c) const { return sqlite3_column_double(s_, c); }
// Columns count from 0, unlike parameters. The bytes are copied because SQLite's pointer does not
// outlive the next step or reset.
QByteArray Stmt::colText(int c) const {
    return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s_, c)), sqlite3_column_bytes(s_, c));
}

namespace {

Employer employee(int i) {
    // Employees are dealt to the shops in turn: employee 7 goes to B2, with a salary of 352700.
    const Map shop{{"id", QStringLiteral("B%1").arg(i % kShops)}, {"nom", "Boutique"}, {"entreprise", Map{{"id", kEntreprise}}}};
    return Employer::fromJson(employeeId(i), Map{{"nom", QStringLiteral("Employé %1").arg(i)}, {"poste", "Vendeur"},
                                                 {"salaire_base", 352000 + i * 100}, {"impot_revenu", 15000},
                                                 {"mutuelle_sante", 5000}, {"status", "actif"}, {"boutique", shop},
                                                 {"entreprise", Map{{"id", kEntreprise}}}});
}

// The relational form: each record's queried fields in columns under the indexes its queries
// use, the document as text beside them.
void buildFixture(const bench::KeptStores& kept) {
    sqlite3* raw = kept.raw;
    // The indexes put the fields compared for equality first and the date last, so a month's
    // entries for an employee are one range of pointages_e. The inserts give values by position,
    // so a change in column order must be carried into them, including those of the benchmark.
    exec(raw, "PRAGMA journal_mode=WAL;"
              "CREATE TABLE settings(id TEXT PRIMARY KEY, data TEXT);"
              "CREATE TABLE employes(id TEXT PRIMARY KEY, entreprise_id TEXT, status TEXT, data TEXT);"
              "CREATE INDEX employes_e ON employes(entreprise_id, status);"
              "CREATE TABLE pointages(id TEXT PRIMARY KEY, employer_id TEXT, valide INTEGER, date_only INTEGER, entree INTEGER,"
              " sortie INTEGER, pause INTEGER, data TEXT);"
              "CREATE INDEX pointages_e ON pointages(employer_id, valide, date_only);"
              "CREATE TABLE primes(id TEXT PRIMARY KEY, employer_id TEXT, annee INTEGER, periode TEXT, statut TEXT, montant INTEGER,"
              " bulletin_id TEXT, data TEXT);"
              "CREATE INDEX primes_e ON primes(employer_id, annee, periode, statut);"
              "CREATE TABLE absences(id TEXT PRIMARY KEY, employer_id TEXT, status TEXT, date_debut INTEGER, date_fin INTEGER,"
              " type TEXT, data TEXT);"
              "CREATE INDEX absences_e ON absences(employer_id, status, date_debut);"
              "CREATE TABLE conges(id TEXT PRIMARY KEY, employer_id TEXT, statut TEXT, date_debut INTEGER, date_fin INTEGER,"
              " type TEXT, nb INTEGER, data TEXT);"
              "CREATE INDEX conges_e ON conges(employer_id, statut, date_debut);"
              "CREATE TABLE bulletins(id TEXT PRIMARY KEY, entreprise_id TEXT, employer_id TEXT, annee INTEGER, periode TEXT,"
              " statut TEXT, total_brut REAL, total_net REAL, total_retenues REAL, data TEXT);"
              "CREATE INDEX bulletins_month ON bulletins(entreprise_id, annee, periode);"
              "CREATE INDEX bulletins_ytd ON bulletins(employer_id, annee, statut);");
    docdb::Database db(kept.docdb);
    Stmt emp(raw, "INSERT INTO employes VALUES(?1, ?2, 'actif', ?3)");
    Stmt ptg(raw, "INSERT INTO pointages VALUES(?1, ?2, 1, ?3, ?4, ?5, 0, ?6)");
    Stmt prm(raw, "INSERT INTO primes VALUES(?1, ?2, ?3, ?4, 'validee', ?5, NULL, ?6)");
    Stmt abs(raw, "INSERT INTO absences VALUES(?1, ?2, 'approuve', ?3, ?4, 'conge_sans_solde', ?5)");
    Stmt cng(raw, "INSERT INTO conges VALUES(?1, ?2, 'approuve', ?3, ?4, 'paye', 2, ?5)");
    // ?6 fills both total_brut and total_net, as these payslips have no deductions.
    Stmt bul(raw, "INSERT INTO bulletins VALUES(?1, ?2, ?3, ?4, ?5, 'valide', ?6, ?6, 0, ?7)");
    // One transaction holds the whole raw fill, which spares a sync for each row.
    exec(raw, "BEGIN");
    docdb::WriteBatch batch = db.batch();
    const auto put = [&](const QString& path, const Map& data) {
        batch.set(db.doc(path), data);
        // The batch grows by one write at a time, so testing for equality catches it exactly when
        // full. A new batch is started after the commit.
        if (batch.size() == docdb::WriteBatch::kMaxWrites) {
            bench::sync(batch.commit());
            batch = db.batch();
        }
    };
    // Each employee gets 29 documents: the file, 22 time entries, 2 bonuses, an absence, a leave
    // and 2 payslips. That makes 14500 on the engine, with a raw row for each.
    for (int i = 0; i < kEmployees; ++i) {
        const Employer e = employee(i);
        const Map file = e.toJson();
        const Map copy = file;  // with its "id", as the HR records embed it
        const QByteArray id = utf8(e.id);
        put("employes/" + e.id, file);
        emp.text(1, id).text(2, utf8(kEntreprise)).text(3, json(file)).run();
        for (int d = 0; d < kEntries; ++d) {
            const QDateTime in = marchDay(1 + d).addSecs(8 * 3600);
            // Days 0, 3, up to 21 are long: 8 days with 2 extra hours each, so March has 176
            // normal hours and 16 of overtime.
            const QDateTime out = in.addSecs((d % 3 == 0 ? 10 : 8) * 3600);  // a third of the days are long
            const QString pid = QStringLiteral("%1_p%2").arg(e.id).arg(d);
            const Map entry{{"employer_id", e.id}, {"entreprise_id", kEntreprise}, {"date_only", Value(HrDays::dayStart(in))},
                            {"source", "manuel"},  {"entree", Value(in)},          {"sortie", Value(out)},
                            {"pause_minutes", 0},  {"valide", true}};
            put("pointages/" + pid, entry);
            // The raw columns hold times as milliseconds since the epoch, the unit in which the
            // benchmark binds its month bounds.
            ptg.text(1, utf8(pid)).text(2, id).integer(3, HrDays::dayStart(in).toMSecsSinceEpoch()).integer(4, in.toMSecsSinceEpoch())
                .integer(5, out.toMSecsSinceEpoch()).text(6, json(entry)).run();
        }
        // Bonuses of 10000 and 15000, both 'validee', so each March run has 25000 to pay and two
        // records to move.
        for (int b = 0; b < 2; ++b) {
            const QString bid = QStringLiteral("%1_b%2").arg(e.id).arg(b);
            const Map bonus{{"employer", copy},          {"employer_id", e.id}, {"entreprise_id", kEntreprise}, {"type", "performance"},
                            {"montant", 10000 + b * 5000}, {"statut", "validee"}, {"periode", kMarch},            {"annee", kYear}};
            put("primes/" + bid, bonus);
            prm.text(1, utf8(bid)).text(2, id).integer(3, kYear).text(4, utf8(kMarch)).integer(5, 10000 + b * 5000).text(6, json(bonus)).run();
        }
        // Two days of unpaid absence, both ends included, so the deduction line is always
        // exercised.
        const Map absence{{"employer", copy}, {"employer_id", e.id}, {"entreprise_id", kEntreprise},
                          {"date_debut", Value(marchDay(16))}, {"date_fin", Value(marchDay(17))}, {"type", "conge_sans_solde"},
                          {"status", "approuve"}};
        put("absences/" + e.id + "_a", absence);
        abs.text(1, utf8(e.id + "_a")).text(2, id).integer(3, marchDay(16).toMSecsSinceEpoch()).integer(4, marchDay(17).toMSecsSinceEpoch())
            .text(5, json(absence)).run();
        // Starts on the 23rd, the day after the last time entry.
        const Map leave{{"employer", copy}, {"employer_id", e.id}, {"entreprise_id", kEntreprise},
                        {"date_debut", Value(marchDay(23))}, {"date_fin", Value(marchDay(24))}, {"type", "paye"},
                        {"statut", "approuve"}, {"nb_jours_ouvres", 2}};
        put("conges/" + e.id + "_c", leave);
        cng.text(1, utf8(e.id + "_c")).text(2, id).integer(3, marchDay(23).toMSecsSinceEpoch()).integer(4, marchDay(24).toMSecsSinceEpoch())
            .text(5, json(leave)).run();
        // Only validated payslips of earlier months enter the year's totals; these two add 2 ×
        // (300000 + i) to gross and net.
        for (const char* mois : {"01", "02"}) {
            const QString pid = QStringLiteral("%1_%2_%3").arg(e.id).arg(kYear).arg(QLatin1String(mois));
            const double net = 300000 + i;
            const Map payslip{{"employe", file},      {"employer_id", e.id},      {"entreprise_id", kEntreprise},
                              {"periode", mois},      {"annee", kYear},           {"date_bulletin", Value(marchDay(1))},
                              {"lignes", Array{}},    {"total_brut", net},        {"total_net", net},
                              {"total_retenues", 0.0}, {"statut", "valide"}};
            put("bulletins/" + pid, payslip);
            bul.text(1, utf8(pid)).text(2, utf8(kEntreprise)).text(3, id).integer(4, kYear).text(5, QByteArray(mois)).real(6, net)
                .text(7, json(payslip)).run();
        }
    }
    // Writes what is left after the last full batch.
    if (batch.size() > 0) bench::sync(batch.commit());
    exec(raw, "COMMIT");
}

}  // namespace

// The session receives the address of rights, so rights must stay declared before session in the
// struct, and a Fixture must not be moved in memory.
Fixture::Fixture()
    : session(Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Mariama"}, {"role", "RH"}, {"entreprise", Map{{"id", kEntreprise}}}}),
              &rights) {
    // buildFixture() works on the stores it is given and must not call Fixture::get(), whose
    // static object is still being constructed at this point.
    kept = bench::openKeptStores(DORVIK_HR_BENCH_DIR, QStringLiteral("hr"), kVersion, buildFixture);
    kept.docdb->integrity();
    benchProcess().useDatabase(kept.docdb);
    // Under WAL this makes each COMMIT sync the log. Unlike the journal mode, the setting belongs
    // to the connection and is not kept in the file, so it is set at every opening.
    exec(kept.raw, "PRAGMA synchronous=FULL;");
}

HrSources Fixture::sources() { return HrSources{benchProcess().db(), benchProcess().clock(), session, benchProcess().guard()}; }

Fixture& Fixture::get() {
    static Fixture f;
    return f;
}

void undoMarch() {
    docdb::Database db(Fixture::get().kept.docdb);
    docdb::WriteBatch batch = db.batch();
    const auto flush = [&] {
        // An employee adds three writes, one removal and two updates. Committing once fewer than
        // four places are free means the next three always fit and no employee is split between
        // batches.
        if (batch.size() >= docdb::WriteBatch::kMaxWrites - 3) {
            bench::sync(batch.commit());
            batch = db.batch();
        }
    };
    for (int i = 0; i < kEmployees; ++i) {
        const QString id = employeeId(i);
        batch.remove(db.doc(QStringLiteral("bulletins/%1_%2_03").arg(id).arg(kYear)));
        // An update leaves the bonus's other fields alone. Deleting bulletin_id, instead of
        // blanking it, returns the document to the form the fill gave it.
        for (int b = 0; b < 2; ++b)
            batch.update(db.doc(QStringLiteral("primes/%1_b%2").arg(id).arg(b)),
                         Map{{"statut", "validee"}, {"bulletin_id", docdb::FieldValue::deleteField()}});
        flush();
    }
    if (batch.size() > 0) bench::sync(batch.commit());
    sqlite3* raw = Fixture::get().kept.raw;
    // Selecting by month leaves the January and February payslips in place. The columns are enough
    // to restore a bonus, since the raw March run does not touch its data text.
    exec(raw, "BEGIN; DELETE FROM bulletins WHERE periode = '03';"
              " UPDATE primes SET statut = 'validee', bulletin_id = NULL WHERE periode = '03'; COMMIT;");
}

}  // namespace hrbench
