// The March payslips of a company of 500 active employees made by the generator on the embedded
// engine, against raw SQLite doing the same reads through equivalent indexes and writing each
// payslip and its bonuses' move in one transaction per employee, in the same run.
#include "bench_figures.h"
#include "bench_process.h"
#include "bench_sync.h"
#include "kept_stores.h"

#include "docdb/json.h"
#include "foundation/app_translations.h"
#include "hr/bulletin_generator_service.h"
#include "hr/employer.h"
#include "hr/hr_days.h"
#include "hr/hr_sources.h"
#include "roles/role_permissions.h"
#include "session/session_user_source.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <stdexcept>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

constexpr int kEmployees = 500;
constexpr int kShops = 5;
constexpr int kEntries = 22;
constexpr int kYear = 2026;
constexpr int kVersion = 2;
const QString kEntreprise = QStringLiteral("E1");
const QString kMarch = QStringLiteral("03");

QString employeeId(int i) { return QStringLiteral("emp%1").arg(i, 4, 10, QLatin1Char('0')); }
QDateTime marchDay(int d) { return QDateTime(QDate(kYear, 3, d), QTime(0, 0)); }
QDateTime monthStart() { return marchDay(1); }
QDateTime monthEnd() { return QDateTime(QDate(kYear, 3, 31), QTime(23, 59, 59)); }

Employer employee(int i) {
    const Map shop{{"id", QStringLiteral("B%1").arg(i % kShops)}, {"nom", "Boutique"}, {"entreprise", Map{{"id", kEntreprise}}}};
    return Employer::fromJson(employeeId(i), Map{{"nom", QStringLiteral("Employé %1").arg(i)}, {"poste", "Vendeur"},
                                                 {"salaire_base", 352000 + i * 100}, {"impot_revenu", 15000},
                                                 {"mutuelle_sante", 5000}, {"status", "actif"}, {"boutique", shop},
                                                 {"entreprise", Map{{"id", kEntreprise}}}});
}

class BenchPayrollRights : public RolePermissions {
public:
    bool can(UserAction, const QString&, bool, const std::optional<QString>&) const override { return true; }
};

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

// A prepared statement with its text parameters bound in order, stepped by the caller.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt& text(int i, const QByteArray& v) {
        sqlite3_bind_text(s_, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& integer(int i, qint64 v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    Stmt& real(int i, double v) {
        sqlite3_bind_double(s_, i, v);
        return *this;
    }
    bool row() { return sqlite3_step(s_) == SQLITE_ROW; }
    void run() {
        if (sqlite3_step(s_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(s_)));
        reset();
    }
    void reset() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    qint64 colInt(int c) const { return sqlite3_column_int64(s_, c); }
    double colReal(int c) const { return sqlite3_column_double(s_, c); }
    QByteArray colText(int c) const {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s_, c)), sqlite3_column_bytes(s_, c));
    }

private:
    sqlite3_stmt* s_ = nullptr;
};

QByteArray utf8(const QString& s) { return s.toUtf8(); }
QByteArray json(const Map& m) { return docdb::json::write(Value(m)); }

// The relational form: each record's queried fields in columns under the indexes its queries
// use, the document as text beside them.
void buildFixture(const bench::KeptStores& kept) {
    sqlite3* raw = kept.raw;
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
    Stmt bul(raw, "INSERT INTO bulletins VALUES(?1, ?2, ?3, ?4, ?5, 'valide', ?6, ?6, 0, ?7)");
    exec(raw, "BEGIN");
    docdb::WriteBatch batch = db.batch();
    const auto put = [&](const QString& path, const Map& data) {
        batch.set(db.doc(path), data);
        if (batch.size() == docdb::WriteBatch::kMaxWrites) {
            bench::sync(batch.commit());
            batch = db.batch();
        }
    };
    for (int i = 0; i < kEmployees; ++i) {
        const Employer e = employee(i);
        const Map file = e.toJson();
        const Map copy = file;  // with its "id", as the HR records embed it
        const QByteArray id = utf8(e.id);
        put("employes/" + e.id, file);
        emp.text(1, id).text(2, utf8(kEntreprise)).text(3, json(file)).run();
        for (int d = 0; d < kEntries; ++d) {
            const QDateTime in = marchDay(1 + d).addSecs(8 * 3600);
            const QDateTime out = in.addSecs((d % 3 == 0 ? 10 : 8) * 3600);  // a third of the days are long
            const QString pid = QStringLiteral("%1_p%2").arg(e.id).arg(d);
            const Map entry{{"employer_id", e.id}, {"entreprise_id", kEntreprise}, {"date_only", Value(HrDays::dayStart(in))},
                            {"source", "manuel"},  {"entree", Value(in)},          {"sortie", Value(out)},
                            {"pause_minutes", 0},  {"valide", true}};
            put("pointages/" + pid, entry);
            ptg.text(1, utf8(pid)).text(2, id).integer(3, HrDays::dayStart(in).toMSecsSinceEpoch()).integer(4, in.toMSecsSinceEpoch())
                .integer(5, out.toMSecsSinceEpoch()).text(6, json(entry)).run();
        }
        for (int b = 0; b < 2; ++b) {
            const QString bid = QStringLiteral("%1_b%2").arg(e.id).arg(b);
            const Map bonus{{"employer", copy},          {"employer_id", e.id}, {"entreprise_id", kEntreprise}, {"type", "performance"},
                            {"montant", 10000 + b * 5000}, {"statut", "validee"}, {"periode", kMarch},            {"annee", kYear}};
            put("primes/" + bid, bonus);
            prm.text(1, utf8(bid)).text(2, id).integer(3, kYear).text(4, utf8(kMarch)).integer(5, 10000 + b * 5000).text(6, json(bonus)).run();
        }
        const Map absence{{"employer", copy}, {"employer_id", e.id}, {"entreprise_id", kEntreprise},
                          {"date_debut", Value(marchDay(16))}, {"date_fin", Value(marchDay(17))}, {"type", "conge_sans_solde"},
                          {"status", "approuve"}};
        put("absences/" + e.id + "_a", absence);
        abs.text(1, utf8(e.id + "_a")).text(2, id).integer(3, marchDay(16).toMSecsSinceEpoch()).integer(4, marchDay(17).toMSecsSinceEpoch())
            .text(5, json(absence)).run();
        const Map leave{{"employer", copy}, {"employer_id", e.id}, {"entreprise_id", kEntreprise},
                        {"date_debut", Value(marchDay(23))}, {"date_fin", Value(marchDay(24))}, {"type", "paye"},
                        {"statut", "approuve"}, {"nb_jours_ouvres", 2}};
        put("conges/" + e.id + "_c", leave);
        cng.text(1, utf8(e.id + "_c")).text(2, id).integer(3, marchDay(23).toMSecsSinceEpoch()).integer(4, marchDay(24).toMSecsSinceEpoch())
            .text(5, json(leave)).run();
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
    if (batch.size() > 0) bench::sync(batch.commit());
    exec(raw, "COMMIT");
}

struct Fixture {
    bench::KeptStores kept;
    BenchPayrollRights rights;
    FixedSessionUserSource session{
        Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Mariama"}, {"role", "RH"}, {"entreprise", Map{{"id", kEntreprise}}}}),
        &rights};
    Fixture() {
        kept = bench::openKeptStores(DORVIK_HR_BENCH_DIR, QStringLiteral("hr"), kVersion, buildFixture);
        kept.docdb->integrity();
        benchProcess().useDatabase(kept.docdb);
        exec(kept.raw, "PRAGMA synchronous=FULL;");
    }
    HrSources sources() { return HrSources{benchProcess().db(), benchProcess().clock(), session, benchProcess().guard()}; }
    static Fixture& get() {
        static Fixture f;
        return f;
    }
};

// Raw SQLite's March run: the same reads per employee through its indexes, the payslip built the
// same way, and its row and its bonuses' move in one transaction; then the row read back.
int rawMarch() {
    sqlite3* raw = Fixture::get().kept.raw;
    static Stmt employes(raw, "SELECT id, data FROM employes WHERE entreprise_id = ?1 AND status = 'actif'");
    static Stmt made(raw, "SELECT employer_id FROM bulletins WHERE entreprise_id = ?1 AND annee = ?2 AND periode = ?3");
    static Stmt settings(raw, "SELECT data FROM settings WHERE id = ?1");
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
        if (done.contains(id)) continue;
        settings.text(1, entreprise);
        Map config;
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
            const double hours = double((entries.colInt(1) - entries.colInt(0)) / 60000 - entries.colInt(2)) / 60.0;
            N += std::min(hours, seuil);
            H += std::max(0.0, hours - seuil);
        }
        entries.reset();
        qint64 L = 0;
        leave.text(1, id).integer(2, to);
        while (leave.row())
            if (leave.colText(0) == "paye" && leave.colInt(2) >= from && leave.colInt(1) <= to) L += leave.colInt(3);
        leave.reset();
        Array kept;
        qint64 D = 0;
        absences.text(1, id).integer(2, from).integer(3, to);
        while (absences.row()) {
            Map a = docdb::json::read(absences.colText(4)).toMap();
            a.insert("id", QString::fromUtf8(absences.colText(0)));
            if (absences.colText(1) == "conge_sans_solde" || absences.colText(1) == "non_justifiee")
                D += (absences.colInt(3) - absences.colInt(2)) / 86400000 + 1;
            kept.push_back(std::move(a));
        }
        absences.reset();
        const double R = S / double(days * hoursADay), J = S / double(days);
        const double O = std::min(H, 50.0) * R * 1.25 + std::max(0.0, H - 50) * R * 1.5;
        Array lines;
        const auto line = [&lines](const char* key, const char* type, double base, double taux, double gain, double retenue) {
            lines.push_back(Map{{"libelle", AppTranslations::tr(QString::fromLatin1(key))}, {"base", base}, {"taux", taux},
                                {"gain", gain}, {"retenue", retenue}, {"type", type}});
        };
        line("bulletin_line_base_salary", "normal", S, 1, S, 0);
        if (Bn > 0) line("bulletin_line_primes", "prime", Bn, 1, Bn, 0);
        if (O > 0) line("bulletin_line_overtime", "heures_sup", H, R, O, 0);
        if (D * J > 0) line("bulletin_line_unpaid_absence", "deduction", J, double(D), 0, double(D) * J);
        line("bulletin_line_income_tax", "deduction", S, 1, 0, double(file.value("impot_revenu").toInt()));
        line("bulletin_line_health_insurance", "deduction", S, 1, 0, double(file.value("mutuelle_sante").toInt()));
        double G = 0, T = 0;
        for (const Value& l : lines) {
            G += l.toMap().value("gain").toDouble();
            T += l.toMap().value("retenue").toDouble();
        }
        double yb = G, yn = G - T, yr = T;
        ytd.text(1, id).integer(2, kYear);
        while (ytd.row())
            if (ytd.colText(0).toInt() < 3) {
                yb += ytd.colReal(1);
                yn += ytd.colReal(2);
                yr += ytd.colReal(3);
            }
        ytd.reset();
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
        exec(raw, "BEGIN");
        insert.text(1, pid).text(2, entreprise).text(3, id).integer(4, kYear).text(5, march).real(6, G).real(7, G - T).real(8, T)
            .text(9, json(payslip)).run();
        for (const QByteArray& b : grantedIds) integrate.text(1, b).text(2, pid).run();
        exec(raw, "COMMIT");
        readBack.text(1, pid);
        if (!readBack.row()) throw std::runtime_error("raw SQLite lost a payslip");
        (void)docdb::json::read(readBack.colText(0));
        readBack.reset();
        ++count;
    }
    return count;
}

// The month as it was before the run, outside the time: March's payslips gone, their bonuses
// granted again.
void undoMarch() {
    docdb::Database db(Fixture::get().kept.docdb);
    docdb::WriteBatch batch = db.batch();
    const auto flush = [&] {
        if (batch.size() >= docdb::WriteBatch::kMaxWrites - 3) {
            bench::sync(batch.commit());
            batch = db.batch();
        }
    };
    for (int i = 0; i < kEmployees; ++i) {
        const QString id = employeeId(i);
        batch.remove(db.doc(QStringLiteral("bulletins/%1_%2_03").arg(id).arg(kYear)));
        for (int b = 0; b < 2; ++b)
            batch.update(db.doc(QStringLiteral("primes/%1_b%2").arg(id).arg(b)),
                         Map{{"statut", "validee"}, {"bulletin_id", docdb::FieldValue::deleteField()}});
        flush();
    }
    if (batch.size() > 0) bench::sync(batch.commit());
    sqlite3* raw = Fixture::get().kept.raw;
    exec(raw, "BEGIN; DELETE FROM bulletins WHERE periode = '03';"
              " UPDATE primes SET statut = 'validee', bulletin_id = NULL WHERE periode = '03'; COMMIT;");
}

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
        if (made != kEmployees) throw std::runtime_error("the generator made " + std::to_string(made) + " payslips");
        t.start();
        const int rawMade = rawMarch();
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
        if (rawMade != kEmployees) throw std::runtime_error("raw SQLite made " + std::to_string(rawMade) + " payslips");
        undoMarch();
        state.ResumeTiming();
    }
    state.counters["raw_ms"] = median(rawMs);
    state.counters["ratio"] = median(serviceMs) / median(rawMs);
}

}  // namespace

BENCHMARK(BM_PayrollMarch500)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
