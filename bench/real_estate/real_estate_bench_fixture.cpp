/*
 * Fills two stores with the same rental data, documents in docdb and rows in plain SQLite tables,
 * so that one load can be asked of both. Fixture::get opens the stores once per process and passes
 * build as the step that fills them; build creates the tables and calls fill for the main shop and
 * for a smaller second one. In fill each record goes to Rows::put as a document and to a prepared
 * INSERT as a row, and the two must carry the same status, dates and amount. The values follow
 * from serial numbers and the fixed now(), so every build yields the same data.
 */
#include "real_estate_bench_fixture.h"

#include "bench_sync.h"
#include "kept_stores.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <cstdio>

using docdb::Map;
using docdb::Timestamp;

namespace real_estate_bench {

// A fixed moment, in local time. Due dates, lease ends and payments are placed around it, and the
// benchmarks take their bounds from it, so moving it changes which rows count as late, due or paid
// this month.
QDateTime now() { return QDateTime(QDate(2026, 12, 16), QTime(10, 0)); }

namespace {

Boutique shopOf(const QString& id) {
    return Boutique::fromJson(id, Map{{"id", id}, {"nom", "Immo " + id}, {"devise", "GNF"}, {"entreprise", Map{{"id", "E1"}}}});
}

qint64 msOf(const QDateTime& t) { return t.toMSecsSinceEpoch(); }

// The state shared while filling: the insert statements, the documents waiting to be committed,
// and both stores. A SQLite transaction is open whenever rows are inserted; build opens the first
// and flush replaces it.
struct Rows {
    sqlite3* raw;
    sqlite3_stmt* bien = nullptr;
    sqlite3_stmt* contrat = nullptr;
    sqlite3_stmt* transaction = nullptr;
    std::vector<docdb::Write> writes;
    std::shared_ptr<docdb::LocalClient> docdb;

    // Commits the SQLite rows so far and the waiting documents, then opens the next transaction.
    // With no documents waiting it does nothing, and the current transaction stays open for the
    // caller to commit.
    void flush() {
        if (writes.empty()) return;
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        bench::sync(docdb->commit(std::move(writes), docdb::newOperationId()));
        // A moved-from vector has no guaranteed content, so it is cleared before the next put
        // appends to it.
        writes.clear();
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    }
    void put(const QString& path, const Map& m) {
        writes.push_back(docdb::Write{docdb::Write::Kind::Set, path, m, {}});
        // Commits in groups of 500 documents. As fill calls put before inserting the matching row,
        // the row of the 500th document lands in the next SQLite transaction.
        if (writes.size() >= 500) flush();
    }
};

void bindText(sqlite3_stmt* s, int i, const QString& text) {
    const QByteArray b = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy; b is destroyed on return, before the
    // statement is stepped.
    sqlite3_bind_text(s, i, b.constData(), -1, SQLITE_TRANSIENT);
}

// One shop: its buildings, units, leases and their months of rent.
void fill(Rows& r, const Boutique& b, int buildings) {
    const Map shopCopy{{"id", b.id}, {"nom", b.nom}};
    // The first day of the month kMonths - 2 months back: from 16 December, going back whole
    // months keeps the 16th, and -16 + 1 days leads to the 1st. Month kMonths - 2 of a lease is
    // then December 2026 and the last one January 2027, still to come.
    const QDateTime start(now().date().addMonths(-(kMonths - 2)).addDays(-now().date().day() + 1), QTime(0, 0));
    // Runs on across buildings without restarting, which keeps the unit, lease and rent ids unique
    // within the shop.
    int serial = 0;
    for (int i = 0; i < buildings; ++i) {
        const QString immId = QStringLiteral("%1_imm%2").arg(b.id).arg(i);
        const QDateTime created = start.addDays(i);
        r.put("biens_immobiliers/" + immId, Map{{"nom", QStringLiteral("Immeuble %1").arg(i)}, {"type", "Immeuble"}, {"statut", "Vacant"},
                                                 {"boutique", shopCopy}, {"date_creation", Timestamp::fromDateTime(created)}});
        // A stepped statement must be reset before it takes new values, here and at each insert
        // below.
        sqlite3_reset(r.bien);
        bindText(r.bien, 1, immId);
        bindText(r.bien, 2, b.id);
        bindText(r.bien, 3, QStringLiteral("Immeuble"));
        bindText(r.bien, 4, QStringLiteral("Vacant"));
        // A reset keeps the old bindings, so without this a building would inherit the immeuble_id
        // bound for the previous unit.
        sqlite3_bind_null(r.bien, 5);
        sqlite3_step(r.bien);
        for (int u = 0; u < kUnitsPerBuilding; ++u, ++serial) {
            const QString unitId = QStringLiteral("%1_u%2").arg(b.id).arg(serial);
            // One unit in eight is between tenants: vacant or in maintenance, its lease still on.
            const QString statut = serial % 8 == 3 ? QStringLiteral("Vacant") : serial % 8 == 5 ? QStringLiteral("En Maintenance")
                                                                                                : QStringLiteral("Occupé");
            // Serials 3, 11 and 19 are vacant and 5, 13 and 21 in maintenance, so six units in
            // eight count as occupied.
            r.put("biens_immobiliers/" + unitId,
                  Map{{"nom", QStringLiteral("Appt %1").arg(serial)}, {"type", "Appartement"}, {"statut", statut}, {"boutique", shopCopy},
                      {"immeuble", Map{{"id", immId}, {"nom", QStringLiteral("Immeuble %1").arg(i)}}}, {"loyer_base", qint64(1500000)},
                      {"date_creation", Timestamp::fromDateTime(created.addSecs(u))}});
            sqlite3_reset(r.bien);
            bindText(r.bien, 1, unitId);
            bindText(r.bien, 2, b.id);
            bindText(r.bien, 3, QStringLiteral("Appartement"));
            bindText(r.bien, 4, statut);
            bindText(r.bien, 5, immId);
            sqlite3_step(r.bien);
            const QString ctrId = QStringLiteral("%1_c%2").arg(b.id).arg(serial);
            // Every lease runs past today; a few end within the month.
            const QDateTime fin = now().addDays(3 + (serial % 400));
            const QString reference = QStringLiteral("CTR2024%1").arg(serial, 6, 10, QLatin1Char('0'));
            const Map tenant{{"id", QStringLiteral("%1_a%2").arg(b.id).arg(serial)}, {"nom", QStringLiteral("Locataire %1").arg(serial)}};
            r.put("contrats_location/" + ctrId, Map{{"reference", reference}, {"statut", "Actif"}, {"boutique", shopCopy},
                                                     {"bien", Map{{"id", unitId}, {"nom", QStringLiteral("Appt %1").arg(serial)}}},
                                                     {"locataire", tenant}, {"date_debut", Timestamp::fromDateTime(start)},
                                                     {"date_fin", Timestamp::fromDateTime(fin)}, {"loyer_mensuel", qint64(1500000)},
                                                     {"date_creation", Timestamp::fromDateTime(start)}});
            sqlite3_reset(r.contrat);
            bindText(r.contrat, 1, ctrId);
            bindText(r.contrat, 2, b.id);
            bindText(r.contrat, 3, QStringLiteral("Actif"));
            // The end lies 3 to 402 days after now(). Serials 0 to 27 of each 400 end within 30
            // days and so fall in the expiry alert's window.
            sqlite3_bind_int64(r.contrat, 4, msOf(fin));
            bindText(r.contrat, 5, reference);
            sqlite3_step(r.contrat);
            for (int m = 0; m < kMonths; ++m) {
                // Unique for each lease and month, as m stays below kMonths; it also spreads the
                // dates below.
                const int n = serial * kMonths + m;
                const QString trxId = QStringLiteral("%1_t%2").arg(b.id).arg(n);
                // Of ten consecutive months one is late, one pending and eight paid. Adding the
                // serial shifts the pattern between leases: serial 0 is late at m = 0 and 10,
                // serial 9 at m = 1 and 11.
                const int kind = (serial + m) % 10;
                QDateTime prevue(start.date().addMonths(m), QTime(0, 0));
                QString statut = QStringLiteral("Payé");
                std::optional<QDateTime> paid;
                if (kind == 0) {
                    statut = QStringLiteral("En Retard");
                    // A late rent has to be due before today. The January month would not be, so
                    // it moves to 40 + m days before today.
                    if (prevue >= QDateTime(now().date(), QTime(0, 0))) prevue = QDateTime(now().date().addDays(-40 - m), QTime(0, 0));
                } else if (kind == 1) {
                    // Pending and still to come: the late sweep finds nothing to do.
                    statut = QStringLiteral("En Attente");
                    // Replaces the month's own due date by one 1 to 60 days ahead: n = 61 gives 2
                    // days, 18 December.
                    prevue = QDateTime(now().date().addDays(1 + (n % 60)), QTime(0, 0));
                } else {
                    // A paid rent due in the future moves to between 0 and 19 days before today,
                    // that is 27 November to 16 December.
                    if (prevue > now()) prevue = QDateTime(now().date().addDays(-(n % 20)), QTime(0, 0));
                    paid = prevue.addDays(2).addSecs(9 * 3600);
                    // Keeps payments out of the future. A rent due on 16 December would be paid on
                    // the 18th at 09:00 and is set to the 16th at 09:00 instead; one due on the
                    // 14th is paid on the 16th at 09:00 and stays.
                    if (*paid > now()) paid = now().addSecs(-3600);
                }
                Map t{{"reference", QStringLiteral("TRX%1").arg(n)}, {"type", "Loyer"}, {"statut", statut}, {"montant", qint64(1500000)},
                      {"boutique", shopCopy}, {"contrat", Map{{"id", ctrId}, {"reference", reference}}}, {"locataire", tenant},
                      {"bien", Map{{"id", unitId}, {"nom", QStringLiteral("Appt %1").arg(serial)}}},
                      {"date_prevue", Timestamp::fromDateTime(prevue)}, {"date_creation", Timestamp::fromDateTime(prevue)}};
                // Unpaid rents have no payment date, neither as a field here nor as a value in the
                // table, where NULL never matches a BETWEEN.
                if (paid) t.insert("date_paiement", Timestamp::fromDateTime(*paid));
                r.put("transactions_immobilieres/" + trxId, t);
                sqlite3_reset(r.transaction);
                bindText(r.transaction, 1, trxId);
                bindText(r.transaction, 2, b.id);
                bindText(r.transaction, 3, statut);
                sqlite3_bind_int64(r.transaction, 4, 1500000);
                sqlite3_bind_int64(r.transaction, 5, msOf(prevue));
                if (paid) sqlite3_bind_int64(r.transaction, 6, msOf(*paid));
                else sqlite3_bind_null(r.transaction, 6);
                bindText(r.transaction, 7, tenant.value("nom").toString());
                sqlite3_step(r.transaction);
            }
        }
    }
}

void build(Fixture& o) {
    // The tables must exist before the inserts below are prepared, since SQLite compiles a
    // statement against the schema. The trx_paid index ends with montant so that income can be
    // summed from the index alone, and trx_due gives the late and pending rents in date order.
    sqlite3_exec(o.raw,
                 "PRAGMA journal_mode=WAL;"
                 "CREATE TABLE biens(id TEXT PRIMARY KEY, boutique_id TEXT, type TEXT, statut TEXT, immeuble_id TEXT);"
                 "CREATE INDEX biens_shop ON biens(boutique_id, type, statut);"
                 "CREATE TABLE contrats(id TEXT PRIMARY KEY, boutique_id TEXT, statut TEXT, date_fin INTEGER, reference TEXT);"
                 "CREATE INDEX contrats_shop ON contrats(boutique_id, statut, date_fin);"
                 "CREATE TABLE transactions(id TEXT PRIMARY KEY, boutique_id TEXT, statut TEXT, montant INTEGER, date_prevue INTEGER,"
                 " date_paiement INTEGER, locataire_nom TEXT);"
                 "CREATE INDEX trx_due ON transactions(boutique_id, statut, date_prevue);"
                 "CREATE INDEX trx_paid ON transactions(boutique_id, statut, date_paiement, montant);",
                 nullptr, nullptr, nullptr);
    Rows r{o.raw};
    r.docdb = o.docdb;
    sqlite3_prepare_v2(o.raw, "INSERT INTO biens VALUES(?1, ?2, ?3, ?4, ?5)", -1, &r.bien, nullptr);
    sqlite3_prepare_v2(o.raw, "INSERT INTO contrats VALUES(?1, ?2, ?3, ?4, ?5)", -1, &r.contrat, nullptr);
    sqlite3_prepare_v2(o.raw, "INSERT INTO transactions VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)", -1, &r.transaction, nullptr);
    QElapsedTimer total;
    total.start();
    sqlite3_exec(o.raw, "BEGIN", nullptr, nullptr, nullptr);
    fill(r, shop(), kBuildings);
    // Rows of another shop, a tenth as many buildings, which every query has to leave out by its
    // shop id.
    fill(r, shopOf(QStringLiteral("X1")), kBuildings / 10);
    // Commits the last documents, fewer than 500. The COMMIT that follows closes the transaction
    // flush reopened, or, if no document was waiting, saves the rows inserted since the last
    // flush.
    r.flush();
    sqlite3_exec(o.raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(r.bien);
    sqlite3_finalize(r.contrat);
    sqlite3_finalize(r.transaction);
    // Counts the main shop only; the second shop's rows are included in the time but not in the
    // totals.
    std::fprintf(stderr, "fixture: %d units, %d transactions, made in %lld s\n", kBuildings * kUnitsPerBuilding,
                 kBuildings * kUnitsPerBuilding * kMonths, total.elapsed() / 1000);
}

}  // namespace

Boutique shop() { return shopOf(QStringLiteral("B1")); }

Fixture& Fixture::get() {
    static Fixture o = [] {
        Fixture o;
        const bench::KeptStores kept = bench::openKeptStores(QStringLiteral(DORVIK_REAL_ESTATE_BENCH_DIR), QStringLiteral("real_estate"), kVersion,
                                                             [&o](const bench::KeptStores& made) {
                                                                 // build reads both handles from o, so they are set
                                                                 // before it runs.
                                                                 o.docdb = made.docdb;
                                                                 o.raw = made.raw;
                                                                 build(o);
                                                             });
        // Sets the handles from the returned stores as well, so that they do not depend on the
        // callback having run.
        o.docdb = kept.docdb;
        o.raw = kept.raw;
        return o;
    }();
    return o;
}

}  // namespace real_estate_bench
