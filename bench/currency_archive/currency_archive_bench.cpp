// A shop's currency change on the embedded engine: its preview and the whole job (the earlier
// archive's rows inherited, every order, customer, expense and cash session archived and marked,
// the shop updated), each against raw SQLite reading the same documents and writing the same
// rows and marks in transactions of 80, in the same run. The job changes the shop, so every
// repetition starts from a fresh copy of the kept fixture on both sides.
#include "bench_figures.h"
#include "bench_process.h"
#include "bench_sync.h"
#include "kept_stores.h"

#include "app_indexes/application_indexes.h"
#include "cash/currency_archive_keys.h"
#include "currency_archive/currency_change_archive_service.h"
#include "docdb/json.h"
#include "foundation/collections.h"
#include "session/boutique.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <malloc.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <stdexcept>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

namespace AK = CurrencyArchiveKeys;

constexpr int kProFormas = 2000;  // every 50th order
// Orders of a second shop in the same collection and table. Neither side may select them, so both
// have to find the shop's documents through their indexes instead of reading everything; they add
// nothing to the totals or to the rows.
constexpr int kNeighbourOrders = 50000;
constexpr int kCustomers = 5000;
constexpr int kCreditCustomers = 3000;  // the orders' credit names the first 3,000
constexpr int kExpenses = 3000;
constexpr int kSessions = 600;
// The earlier archive's rows: its orders' (by scale) and these.
constexpr int kOldClientRows = 3000;
constexpr int kOldExpenseRows = 1500;
constexpr int kOldSessionRows = 500;
// Documents per raw transaction, each followed by one progress write. The 2,800 customers the job
// selects take 35 slices; its 2,850 expenses take 36, the last of 50.
constexpr int kSlice = 80;
// Part of the kept files' names. A change to the document builders below or to the raw schema
// needs a new number, or the runs go on copying files made with the old content.
constexpr int kVersion = 2;
const QString kShop = QStringLiteral("B1");
const QString kNeighbour = QStringLiteral("B2");
const QString kOldArchive = QStringLiteral("arch_xof_gnf");

// The shop's size: its orders and the earlier archive's order rows. The first fixture, of
// 100,000 orders and 15,000 order rows, keeps its files' names.
struct Scale {
    int orders = 100000;
    int oldOrderRows = 15000;
    bool isFirst() const { return orders == 100000 && oldOrderRows == 15000; }
};
// One value for the process, read by the fixture's name, its builder and the preview's check of
// the order count. A benchmark sets it with useScale before it makes a FreshCopy, whose file names
// are worked out from it at construction.
Scale& scale() {
    static Scale s;
    return s;
}
void useScale(const benchmark::State& state) { scale() = Scale{int(state.range(0)), int(state.range(1))}; }
QString fixtureName() {
    return scale().isFirst() ? QStringLiteral("currency_archive")
                             : QStringLiteral("currency_archive_%1o_%2r").arg(scale().orders).arg(scale().oldOrderRows);
}

// A fixed day, so the kept fixture has the same content whatever day it is built. Orders go back
// from it by 5 minutes each (100,000 of them span about 347 days), expenses by 4 hours and
// sessions by one day.
const QDateTime& lastDay() {
    static const QDateTime d(QDate(2026, 12, 15), QTime(18, 0), QTimeZone::utc());
    return d;
}

// Padded to six digits: order 42 of B1 is B1_o000042. The engine's document and the raw row take
// their id from here, so they name the same order.
QString orderId(const QString& shop, int i) { return QStringLiteral("%1_o%2").arg(shop).arg(i, 6, 10, QLatin1Char('0')); }
QString customerId(int i) { return QStringLiteral("c%1").arg(i, 4, 10, QLatin1Char('0')); }
Map shopRef(const QString& shop) { return Map{{"id", shop}, {"nom", "Boutique " + shop}}; }
Map cashier() { return Map{{"id", "U1"}, {"nom", "Awa Camara"}}; }
Map customerRef(const QString& id) { return Map{{"id", id}, {"nom", "Client " + id}, {"telephone", "620000000"}}; }

bool isProForma(int i) { return i % 50 == 0; }
bool hasCredit(int i) { return i % 10 == 3; }

// A checkout's order: one to three lines, a customer on every credit sale and on some others.
Map orderDoc(const QString& shop, int i, const QString& devise) {
    Array lignes;
    qint64 total = 0;
    for (int k = 0; k <= i % 3; ++k) {
        const qint64 prix = 1500 + (i * 7 + k * 13) % 40 * 250;
        const int quantite = 1 + (i + k) % 4;
        total += prix * quantite;
        lignes.push_back(Value(Map{{"id", QStringLiteral("p%1").arg((i * 3 + k) % 5000)},
                                   {"nom", QStringLiteral("Article %1").arg((i * 3 + k) % 5000)},
                                   {"prix_vente", prix},
                                   {"quantite", quantite},
                                   {"total", prix * quantite}}));
    }
    // Prices are multiples of 250, so the total is even and the half exact. The smallest total is
    // 1500, so a credit sale owes at least 750 and always passes the selection's test for a credit
    // of 1 or more.
    const qint64 credit = hasCredit(i) ? total / 2 : 0;
    Value client;
    // A credit order's number ends in 3, so seven times it ends in 1, and so does the customer's
    // number: order 13 gives 91, c0091. Such odd-numbered customers have no voucher or balance of
    // their own, so the archive takes them for their orders' credit alone. The neighbour's credit
    // sales name ids of another form, B2_c and a number.
    if (hasCredit(i)) client = Value(customerRef(shop == kShop ? customerId((i * 7) % kCreditCustomers) : shop + "_c" + QString::number(i % 900)));
    else if (i % 10 == 5) client = Value(customerRef(customerId(i % kCustomers)));
    const QDateTime at = lastDay().addSecs(-qint64(i) * 300);
    return Map{{"numero_commande", QStringLiteral("V-%1").arg(i, 6, 10, QLatin1Char('0'))},
               {"boutique", shopRef(shop)},
               {"pro_format", isProForma(i)},
               {"trashed", false},
               {"credit", credit},
               {"client", client},
               {"montant_total", total},
               {"montant_payer", total - credit},
               {"devise", devise},
               {"produits", lignes},
               {"utilisateur", cashier()},
               {"date_commande", docdb::Timestamp::fromDateTime(at)}};
}

// Half hold a balance or a voucher; a few balances are owed to the shop.
Map customerDoc(int i) {
    const qint64 voucher = i % 4 == 2 ? 5000 + (i % 7) * 1000 : 0;
    const qint64 balance = i % 4 == 0 ? (i % 40 == 0 ? -2500 : 10000 + (i % 11) * 500) : 0;
    return Map{{"nom", "Client " + customerId(i)},
               {"telephone", QStringLiteral("62%1").arg(i, 7, 10, QLatin1Char('0'))},
               {"boutique", shopRef(kShop)},
               {"carte_reduction", voucher},
               {"solde_compte", balance}};
}

// One in twenty cancelled.
Map expenseDoc(int i) {
    return Map{{"numero_depense", QStringLiteral("D-%1").arg(i, 4, 10, QLatin1Char('0'))},
               {"montant", 20000 + (i % 13) * 5000},
               {"description", i % 2 ? "Loyer" : "Transport"},
               {"boutique", shopRef(kShop)},
               {"annulee", i % 20 == 7},
               {"utilisateur", cashier()},
               {"date_depense", docdb::Timestamp::fromDateTime(lastDay().addSecs(-qint64(i) * 3600 * 4))}};
}

// One a day, the last day's still open.
Map sessionDoc(int i) {
    const QDate day = lastDay().date().addDays(-i);
    const bool open = i == 0;
    return Map{{"boutique", shopRef(kShop)},
               {"date_only", day.year() * 10000 + day.month() * 100 + day.day()},
               {"openedAt", day.toString(Qt::ISODate) + "T08:00:00"},
               {"closedAt", open ? Value() : Value(day.toString(Qt::ISODate) + "T20:00:00")},
               {"initialAmount", 50000 + (i % 5) * 10000},
               {"closingAmount", open ? Value() : Value(qint64(400000 + (i % 17) * 25000))},
               {"utilisateur", cashier()}};
}

// The earlier archive's rows, as its job wrote them from the documents of its time.
Map oldOrderRow(int i) {
    const QString id = QStringLiteral("old_o%1").arg(i, 5, 10, QLatin1Char('0'));
    Map snapshot = orderDoc(kShop, i, "XOF");
    snapshot.insert("credit", qint64(3000 + i % 9 * 500));
    snapshot.insert("client", Value(customerRef(customerId(i % kCustomers))));
    return Map{{AK::commandeId, id},
               {AK::numeroCommande, snapshot.value("numero_commande")},
               {AK::client, snapshot.value("client")},
               {AK::credit, snapshot.value("credit")},
               {AK::montantTotal, snapshot.value("montant_total")},
               {AK::montantPayer, snapshot.value("montant_payer")},
               {AK::dateCommande, snapshot.value("date_commande")},
               {AK::devise, "XOF"},
               {AK::snapshot, snapshot}};
}
// Unlike the old orders, these rows use the live customers' ids. A customer archived then and
// selected now therefore gets one row in the new archive, the live figures written over the
// inherited ones. The amounts are set apart from the snapshot's.
Map oldClientRow(int i) {
    const Map snapshot = customerDoc(i);
    return Map{{AK::clientId, customerId(i)},         {AK::nom, snapshot.value("nom")},
               {AK::telephone, snapshot.value("telephone")}, {AK::bonAchat, qint64(i % 3 * 1000)},
               {AK::soldeCompte, qint64(2000 + i % 5 * 100)}, {AK::orderCredit, qint64(0)},
               {AK::devise, "XOF"},                     {AK::snapshot, snapshot}};
}
Map oldExpenseRow(int i) {
    const Map snapshot = expenseDoc(i);
    return Map{{AK::depenseId, QStringLiteral("old_d%1").arg(i, 4, 10, QLatin1Char('0'))},
               {AK::numeroDepense, snapshot.value("numero_depense")},
               {AK::montant, snapshot.value("montant")},
               {AK::description, snapshot.value("description")},
               {AK::dateDepense, snapshot.value("date_depense")},
               {AK::devise, "XOF"},
               {AK::snapshot, snapshot}};
}
// Starts from session 1 so that every old row is a closed session, with a closing time and amount.
Map oldSessionRow(int i) {
    const Map snapshot = sessionDoc(i + 1);
    return Map{{AK::caisseId, QStringLiteral("old_s%1").arg(i, 3, 10, QLatin1Char('0'))},
               {AK::dateOnly, snapshot.value("date_only")},
               {AK::openedAt, snapshot.value("openedAt")},
               {AK::closedAt, snapshot.value("closedAt")},
               {AK::initialAmount, snapshot.value("initialAmount")},
               {AK::closingAmount, snapshot.value("closingAmount")},
               {AK::utilisateur, snapshot.value("utilisateur")},
               {AK::devise, "XOF"},
               {AK::snapshot, snapshot}};
}

Map shopDoc() {
    return Map{{"nom", "Boutique Kaloum"}, {"devise", "GNF"}, {"taux_us", 8600}, {"taux_euro", 9400}, {"entreprise", Map{{"id", "E1"}}}};
}

// Runs one or several statements separated by semicolons and throws on the first that fails.
// SQLite allocates the message, so it is copied into the string before it is freed; when there is
// none, the connection's last error stands in.
void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

// Throws instead of returning null, so a Statement that exists always has something to step and to
// finalize. Only the first statement of the text is compiled; several in one text go through exec.
sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    return s;
}

// A statement bound by position with texts and numbers, stepped to its end and reset.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db), s_(prepare(db, sql)) {}
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& text(int i, const QByteArray& v) {
        // SQLITE_TRANSIENT makes SQLite take its own copy. The callers mostly pass temporaries
        // such as utf8(...), which are gone by the time a statement held in a variable is stepped.
        sqlite3_bind_text(s_, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& number(int i, qint64 v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    // For statements that return no rows: a row counts as an error here. The reset leaves the
    // statement ready for the next document and lets its autocommit transaction end.
    void run() {
        if (sqlite3_step(s_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
        sqlite3_reset(s_);
    }
    // For SELECTs, whose caller steps the rows itself and has to reset the statement before
    // binding it again.
    sqlite3_stmt* get() const { return s_; }

private:
    sqlite3* db_;
    sqlite3_stmt* s_;
};

QByteArray utf8(const QString& s) { return s.toUtf8(); }
QByteArray jsonText(const Map& m) { return docdb::json::write(Value(m)); }

// The relational form: each document as its JSON text beside the fields its queries filter and
// order on, in indexed columns, as the engine's index rows hold them; an archive's rows in one
// table keyed by archive, subcollection and id. Same durability as the engine.
void createRawSchema(sqlite3* raw) {
    // The WAL mode is stored in the database file, so the copies keep it; the synchronous setting
    // belongs to a connection and is set again on each copy. The primary key of archive_rows is
    // also what the job's upserts name as their conflict target, and with WITHOUT ROWID an
    // archive's rows of one kind lie next to each other.
    exec(raw, "PRAGMA journal_mode=WAL;"
              "CREATE TABLE orders(id TEXT PRIMARY KEY, boutique_id TEXT, pro_format INTEGER, trashed INTEGER, date_commande INTEGER, data TEXT);"
              "CREATE INDEX orders_selection ON orders(boutique_id, pro_format, trashed, date_commande DESC);"
              "CREATE TABLE clients(id TEXT PRIMARY KEY, boutique_id TEXT, data TEXT);"
              "CREATE INDEX clients_shop ON clients(boutique_id);"
              "CREATE TABLE depenses(id TEXT PRIMARY KEY, boutique_id TEXT, data TEXT);"
              "CREATE INDEX depenses_shop ON depenses(boutique_id);"
              "CREATE TABLE caisses(id TEXT PRIMARY KEY, boutique_id TEXT, date_only INTEGER, data TEXT);"
              "CREATE INDEX caisses_shop ON caisses(boutique_id, date_only DESC);"
              "CREATE TABLE boutiques(id TEXT PRIMARY KEY, data TEXT);"
              "CREATE TABLE archives(id TEXT PRIMARY KEY, boutique_id TEXT, created_at INTEGER, data TEXT);"
              "CREATE INDEX archives_shop ON archives(boutique_id, created_at DESC);"
              "CREATE TABLE archive_rows(archive_id TEXT, sub TEXT, id TEXT, data TEXT, PRIMARY KEY(archive_id, sub, id)) WITHOUT ROWID;");
}

// Engine in batches of 500, raw in one transaction.
void buildFixture(const bench::KeptStores& kept) {
    createRawSchema(kept.raw);
    docdb::Database db(kept.docdb);
    exec(kept.raw, "BEGIN");
    Statement insertOrder(kept.raw, "INSERT INTO orders VALUES(?1, ?2, ?3, 0, ?4, ?5)");
    Statement insertClient(kept.raw, "INSERT INTO clients VALUES(?1, ?2, ?3)");
    Statement insertExpense(kept.raw, "INSERT INTO depenses VALUES(?1, ?2, ?3)");
    Statement insertSession(kept.raw, "INSERT INTO caisses VALUES(?1, ?2, ?3, ?4)");
    Statement insertRow(kept.raw, "INSERT INTO archive_rows VALUES(?1, ?2, ?3, ?4)");

    // A committed batch is dropped and the next one made at the next write, so no empty batch is
    // committed when the count falls on a multiple of 500. The first scale makes 178,602 writes:
    // 357 full batches, and a last one of 102 committed at the end.
    std::optional<docdb::WriteBatch> batch;
    int pending = 0;
    const auto put = [&](const docdb::DocumentReference& ref, const Map& doc) {
        if (!batch) batch.emplace(db.batch());
        batch->set(ref, doc);
        if (++pending == 500) {
            bench::sync(batch->commit());
            batch.reset();
            pending = 0;
        }
    };
    for (const auto& [shop, count] : {std::pair{kShop, scale().orders}, std::pair{kNeighbour, kNeighbourOrders}}) {
        for (int i = 0; i < count; ++i) {
            const Map doc = orderDoc(shop, i, "GNF");
            put(db.collection(Collections::commandes).doc(orderId(shop, i)), doc);
            insertOrder.text(1, utf8(orderId(shop, i)))
                .text(2, utf8(shop))
                .number(3, isProForma(i) ? 1 : 0)
                .number(4, doc.value("date_commande").toTimestamp().toMillis())
                .text(5, jsonText(doc))
                .run();
        }
    }
    for (int i = 0; i < kCustomers; ++i) {
        const Map doc = customerDoc(i);
        put(db.collection(Collections::clients).doc(customerId(i)), doc);
        insertClient.text(1, utf8(customerId(i))).text(2, utf8(kShop)).text(3, jsonText(doc)).run();
    }
    for (int i = 0; i < kExpenses; ++i) {
        const QString id = QStringLiteral("B1_d%1").arg(i, 4, 10, QLatin1Char('0'));
        const Map doc = expenseDoc(i);
        put(db.collection(Collections::depenses).doc(id), doc);
        insertExpense.text(1, utf8(id)).text(2, utf8(kShop)).text(3, jsonText(doc)).run();
    }
    for (int i = 0; i < kSessions; ++i) {
        const QString id = QStringLiteral("B1_s%1").arg(i, 3, 10, QLatin1Char('0'));
        const Map doc = sessionDoc(i);
        put(db.collection(Collections::caisses).doc(id), doc);
        insertSession.text(1, utf8(id)).text(2, utf8(kShop)).number(3, doc.value("date_only").toInt()).text(4, jsonText(doc)).run();
    }
    const docdb::DocumentReference archive = db.collection(AK::collection).doc(kOldArchive);
    // The row's id is read from its own data, so the document's id and the id field agree. The raw
    // job relies on this: it reads an inherited row's id from the JSON and uses it as the key of
    // the new row.
    const auto row = [&](const QString& sub, const QString& idKey, const Map& data) {
        const QString id = data.value(idKey).toString();
        put(archive.collection(sub).doc(id), data);
        insertRow.text(1, utf8(kOldArchive)).text(2, utf8(sub)).text(3, utf8(id)).text(4, jsonText(data)).run();
    };
    for (int i = 0; i < scale().oldOrderRows; ++i) row(AK::ventesCredit, AK::commandeId, oldOrderRow(i));
    for (int i = 0; i < kOldClientRows; ++i) row(AK::clientsCredit, AK::clientId, oldClientRow(i));
    for (int i = 0; i < kOldExpenseRows; ++i) row(AK::depenses, AK::depenseId, oldExpenseRow(i));
    for (int i = 0; i < kOldSessionRows; ++i) row(AK::caisses, AK::caisseId, oldSessionRow(i));
    const docdb::Timestamp oldAt = docdb::Timestamp::fromDateTime(lastDay().addDays(-400));
    // Counted as the job counts its work: the rows plus 3 for the header, the shop and the
    // completion. The old archive had no marks left to add, so the first scale gives 20,003.
    const qint64 oldUnits = scale().oldOrderRows + kOldClientRows + kOldExpenseRows + kOldSessionRows + 3;
    const Map header{{AK::boutiqueId, kShop},        {AK::boutiqueNom, "Boutique Kaloum"},
                     {AK::ancienneDevise, "XOF"},    {AK::nouvelleDevise, "GNF"},
                     {AK::status, "completed"},      {AK::createdAt, oldAt},
                     {AK::boutiqueApplied, true},    {AK::workUnitsTotal, oldUnits},
                     {AK::progressCompleted, oldUnits}, {AK::progressTotal, oldUnits}};
    put(archive, header);
    Statement insertArchive(kept.raw, "INSERT INTO archives VALUES(?1, ?2, ?3, ?4)");
    insertArchive.text(1, utf8(kOldArchive)).text(2, utf8(kShop)).number(3, oldAt.toMillis()).text(4, jsonText(header)).run();
    put(Boutique::find(db, kShop), shopDoc());
    Statement insertShop(kept.raw, "INSERT INTO boutiques VALUES(?1, ?2)");
    insertShop.text(1, utf8(kShop)).text(2, jsonText(shopDoc())).run();
    // The batch that never reached 500 writes, with the shop's document in it. Without this commit
    // the engine's side would lack its last documents while raw SQLite had them.
    if (batch) bench::sync(batch->commit());
    exec(kept.raw, "COMMIT");
}

// Gives currency_archive_v2 for the first scale and currency_archive_25000o_15000r_v2 for the
// small one. It has to agree with the names openKeptStores gives its files, since the copies are
// taken from this path with _docdb.sqlite and _raw.sqlite added.
QString keptBase() { return QStringLiteral(DORVIK_CURRENCY_ARCHIVE_BENCH_DIR "/%1_v%2").arg(fixtureName()).arg(kVersion); }

// The empty suffix stands for the database file itself. A file that is not there is no error, so
// this also clears what an interrupted run left behind.
void removeDatabase(const QString& file) {
    for (const QString& s : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(file + s);
}

void copyDatabase(const QString& from, const QString& to) {
    // QFile::copy refuses to overwrite. The old side files have to go too: SQLite could otherwise
    // find a write-ahead log of an earlier run beside the new database.
    removeDatabase(to);
    // Nothing may have the source open while it is copied. The -shm file is left out because
    // SQLite rebuilds it from the log, and the log is copied only where there is one.
    for (const QString& s : {QString(), QStringLiteral("-wal")})
        if (QFile::exists(from + s) && !QFile::copy(from + s, to + s)) throw std::runtime_error("cannot copy the kept fixture");
}

// The kept fixture, made once and closed: each repetition works on copies of its files.
void ensureKept() {
    // Names of the fixtures already made or opened in this process, so the repetitions of one
    // scale do not open the kept files again. A name is added last: if building throws, the next
    // call tries again.
    static QSet<QString> made;
    if (made.contains(fixtureName())) return;
    bench::KeptStores kept = bench::openKeptStores(DORVIK_CURRENCY_ARCHIVE_BENCH_DIR, fixtureName(), kVersion, buildFixture);
    // Both stores are let go before any copy. SQLite brings the log into the database when its
    // last connection closes, so what lies on disk is then complete.
    kept.docdb.reset();
    sqlite3_close(kept.raw);
    made.insert(fixtureName());
}

// A fresh copy of the kept fixture on both sides, opened as the application opens its store
// (the open's check included), all outside the time.
struct FreshCopy {
    std::shared_ptr<docdb::LocalClient> client;
    sqlite3* raw = nullptr;
    QString docdbFile = keptBase() + "_work_docdb.sqlite";
    QString rawFile = keptBase() + "_work_raw.sqlite";

    FreshCopy() {
        ensureKept();
        copyDatabase(keptBase() + "_docdb.sqlite", docdbFile);
        copyDatabase(keptBase() + "_raw.sqlite", rawFile);
        client = docdb::LocalClient::open(docdbFile, benchProcess().clock());
        declareApplicationIndexes(*client);
        client->integrity();
        // Only now does benchProcess().db() give this copy, so a service made from sources() has
        // to come after the FreshCopy.
        benchProcess().useDatabase(client);
        if (sqlite3_open(rawFile.toUtf8().constData(), &raw) != SQLITE_OK) throw std::runtime_error("cannot open the raw copy");
        // Every commit waits for the disk. The setting is not kept in the file, so each new
        // connection needs it.
        exec(raw, "PRAGMA synchronous=FULL;");
    }
    ~FreshCopy() {
        // The process's hold on the client is given up before this one, and both before the files
        // are removed, so that the store is not still open when its files go.
        benchProcess().useDatabase(nullptr);
        client.reset();
        sqlite3_close(raw);
        removeDatabase(docdbFile);
        removeDatabase(rawFile);
    }
    FreshCopy(const FreshCopy&) = delete;
    FreshCopy& operator=(const FreshCopy&) = delete;
};

Utilisateur owner() {
    Utilisateur u;
    u.id = QStringLiteral("U1");
    u.nom = QStringLiteral("Awa Camara");
    u.role = QStringLiteral("Administrateur");
    u.entreprise = Map{{"id", "E1"}};
    return u;
}

const FixedSessionUserSource& session() {
    static const FixedSessionUserSource s{owner()};
    return s;
}

// Takes the process's database as it is at the call; made before the copy is in place, it would
// name another store.
CurrencyArchiveSources sources() {
    return CurrencyArchiveSources{benchProcess().db(), benchProcess().guard(), benchProcess().store(), benchProcess().clock(), session(), {}};
}

// Built from the document the fixture stored, so the service is told the currency the shop really
// has, GNF, without a read that would count in the time.
Boutique shop() { return Boutique::fromJson(kShop, shopDoc()); }

// The process's CPU time so far, in ms: the wall time of a job of 5,000 commits is mostly the
// disk's, which other work on the machine slows unevenly.
double cpuMs() {
    timespec t{};
    // This clock adds up the time of all the process's threads, so an engine that works on several
    // is charged for each of them, and the result can exceed the wall time.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// kB of a line of the process's status ("VmRSS:", "VmHWM:", "RssAnon:").
qint64 statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // A line such as "VmRSS:   12345 kB" loses its key, is trimmed and split at the space, which
    // leaves 12345. Without the file or the line the result is 0, so the memory figures are 0
    // where the system has no such file.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Starts the resident set's peak over from its current size.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// What one side's run adds to the process at its peak, in MB: the resident set (VmHWM, the
// database files' pages SQLite maps included) and its anonymous part, the memory the process
// itself allocated, sampled every 100 ms on the event loop (raw SQLite, which runs without one,
// gives its end value only). Not the heap's own count: mallinfo2 walks the heap, and sampled at
// each slice it took most of the engine's CPU at 300,000 rows.
class PeakMemory {
public:
    PeakMemory() {
        // Gives freed heap pages back to the system before the starting sizes are read. Pages kept
        // from the side measured before would raise the start and could be used again unseen,
        // making this side's growth look smaller. The peak is reset after the readings, just
        // before the work.
        malloc_trim(0);
        rssBefore_ = statusKb("VmRSS:");
        anonBefore_ = anonPeak_ = statusKb("RssAnon:");
        resetPeak();
        QObject::connect(&timer_, &QTimer::timeout, [this] { sample(); });
        timer_.start(100);
    }
    void stop() {
        timer_.stop();
        // A last sample by hand, because the timer fires only when the event loop runs: for the
        // raw job this is the only sample after the start.
        sample();
        rssPeak_ = statusKb("VmHWM:");
    }
    double rssPeakMb() const { return double(rssPeak_) / 1024.0; }
    double rssGrowthMb() const { return double(rssPeak_ - rssBefore_) / 1024.0; }
    double anonGrowthMb() const { return double(anonPeak_ - anonBefore_) / 1024.0; }

private:
    void sample() { anonPeak_ = std::max(anonPeak_, statusKb("RssAnon:")); }

    QTimer timer_;
    qint64 rssBefore_ = 0, rssPeak_ = 0, anonBefore_ = 0, anonPeak_ = 0;
};

// ---- Raw SQLite: the same selection, totals, rows and marks.

// A selected document: its text and the fields the totals and the marks take from it, read by
// SQLite's JSON in the same statement.
struct RawDoc {
    QByteArray id;
    QByteArray data;
    qint64 a = 0;  // credit, voucher, amount or initial amount
    // The expenses use this place for their cancelled flag, 0 or 1, which the selection tests.
    qint64 b = 0;  // a customer's balance
    QByteArray ref;  // an order's customer id
    bool open = false;  // a session without "closedAt"
};

// orderCredit holds one pair per customer, the id and the sum of the credits, in the order the
// customers first appear; creditIndex gives an id's position in it. The pairs may only be appended
// to, or the positions would point at other customers.
struct RawSelection {
    std::vector<RawDoc> commandes, clients, depenses, caisses;
    std::vector<std::pair<QByteArray, qint64>> orderCredit;
    QHash<QByteArray, qint64> creditIndex;
};

QByteArray columnText(sqlite3_stmt* s, int i) {
    // The text is asked for before its length, as SQLite requires when a value has to be
    // converted. A NULL gives an empty array, which is how a document without an archive mark is
    // recognised. The bytes are copied because the pointer is lost at the next step.
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return t ? QByteArray(t, sqlite3_column_bytes(s, i)) : QByteArray();
}

// Each row: id, data, a, b, ref, mark, open.
template <typename Keep>
void readDocs(sqlite3_stmt* s, std::vector<RawDoc>& out, Keep keep) {
    while (sqlite3_step(s) == SQLITE_ROW) {
        RawDoc d{columnText(s, 0), columnText(s, 1), sqlite3_column_int64(s, 2), sqlite3_column_int64(s, 3), columnText(s, 4),
                 sqlite3_column_int(s, 6) != 0};
        if (keep(d, columnText(s, 5))) out.push_back(std::move(d));
    }
    sqlite3_reset(s);
}

RawSelection rawSelect(sqlite3* raw) {
    RawSelection sel;
    const QByteArray shopId = utf8(kShop);
    Statement orders(raw, "SELECT id, data, data ->> '$.credit', 0, data ->> '$.client.id', data ->> '$.currency_archive_id', 0"
                          " FROM orders WHERE boutique_id = ?1 AND pro_format = ?2 AND trashed = 0 ORDER BY date_commande DESC");
    // One query for each value instead of none on pro_format: with all three leading columns of
    // the index fixed, the index also gives the rows in date order and no sort is needed. The
    // ordinary orders come first, then the pro formas, and both are archived.
    for (const int proFormat : {0, 1}) {
        orders.text(1, shopId).number(2, proFormat);
        readDocs(orders.get(), sel.commandes, [](const RawDoc&, const QByteArray& mark) { return mark.isEmpty(); });
    }
    // Adds up the credit by customer. Orders 3 and 3003 both name c0021 and owe 13500 each: the
    // first opens the pair, the second brings it to 27000. An order without credit or without a
    // customer adds nothing.
    for (const RawDoc& d : sel.commandes) {
        if (d.a < 1 || d.ref.isEmpty()) continue;
        const auto at = sel.creditIndex.constFind(d.ref);
        if (at == sel.creditIndex.constEnd()) {
            sel.creditIndex.insert(d.ref, qint64(sel.orderCredit.size()));
            sel.orderCredit.emplace_back(d.ref, d.a);
        } else {
            sel.orderCredit[std::size_t(*at)].second += d.a;
        }
    }
    // Needs creditIndex filled, so the orders are read before the customers. A customer already
    // marked by an archive is left out whatever is owed.
    const auto customerKept = [&sel](const RawDoc& d, const QByteArray& mark) {
        return mark.isEmpty() && (d.a > 0 || d.b != 0 || sel.creditIndex.contains(d.id));
    };
    Statement clients(raw, "SELECT id, data, data ->> '$.carte_reduction', data ->> '$.solde_compte', NULL,"
                           " data ->> '$.currency_archive_id', 0 FROM clients WHERE boutique_id = ?1");
    clients.text(1, shopId);
    readDocs(clients.get(), sel.clients, customerKept);
    QSet<QByteArray> seen;
    for (const RawDoc& d : sel.clients) seen.insert(d.id);
    Statement oneClient(raw, "SELECT id, data, data ->> '$.carte_reduction', data ->> '$.solde_compte', NULL,"
                             " data ->> '$.currency_archive_id', 0 FROM clients WHERE id = ?1");
    // Customers the orders name but the shop's own list did not give are looked up one by one and
    // pass the same test. An id without a document adds no customer here, though its credit still
    // counts in the totals. In this fixture each of them was found already.
    for (const auto& [id, credit] : sel.orderCredit) {
        if (seen.contains(id)) continue;
        oneClient.text(1, id);
        readDocs(oneClient.get(), sel.clients, customerKept);
        seen.insert(id);
    }
    Statement expenses(raw, "SELECT id, data, data ->> '$.montant', data ->> '$.annulee', NULL, data ->> '$.currency_archive_id', 0"
                            " FROM depenses WHERE boutique_id = ?1");
    expenses.text(1, shopId);
    // SQLite's ->> turns a JSON true into 1, so b is 0 for an expense that stands; expense 7 comes
    // out as 1 and is dropped.
    readDocs(expenses.get(), sel.depenses, [](const RawDoc& d, const QByteArray& mark) { return mark.isEmpty() && d.b == 0; });
    // ->> gives NULL for a JSON null as well as for a missing key, so a session counts as open in
    // either case.
    Statement sessions(raw, "SELECT id, data, data ->> '$.initialAmount', 0, NULL, data ->> '$.currency_archive_id',"
                            " data ->> '$.closedAt' IS NULL FROM caisses WHERE boutique_id = ?1 ORDER BY date_only DESC");
    sessions.text(1, shopId);
    readDocs(sessions.get(), sel.caisses, [](const RawDoc&, const QByteArray& mark) { return mark.isEmpty(); });
    return sel;
}

// The inherited rows of the shop's archives, oldest first, a newer row taking an older one's
// place; each with the figures the totals take from it.
struct RawRows {
    struct Row {
        QByteArray id;
        QByteArray data;
        qint64 a = 0, b = 0;
        QByteArray ref;
    };
    // The same index means the same kind here, in kRawSubs and in the figures of rawInherited; the
    // three have to change together.
    std::vector<Row> rows[4];  // orders, customers, expenses, sessions
    qint64 count() const { return qint64(rows[0].size() + rows[1].size() + rows[2].size() + rows[3].size()); }
};
// These texts have to equal the names under which the fixture stored the rows, since the raw
// queries and engineRows look the rows up by them.
const char* const kRawSubs[4] = {"ventes_credit", "clients_credit", "depenses", "caisses"};

RawRows rawInherited(sqlite3* raw) {
    RawRows out;
    QHash<QByteArray, qsizetype> index[4];
    Statement archives(raw, "SELECT id, data ->> '$.status' FROM archives WHERE boutique_id = ?1 ORDER BY created_at DESC");
    archives.text(1, utf8(kShop));
    std::vector<QByteArray> inheritable;
    // The archives come newest first and are walked backwards below, which gives the oldest first.
    // An archive of any other status passes nothing on.
    while (sqlite3_step(archives.get()) == SQLITE_ROW) {
        const QByteArray status = columnText(archives.get(), 1);
        if (status == "completed" || status == "failed" || status == "archiving" || status == "applying")
            inheritable.push_back(columnText(archives.get(), 0));
    }
    // The columns after data, in the order the loop reads them: id, a, b and the customer's id.
    // Each list has to give four, with a 0 or NULL where the kind has no such figure.
    static const char* const figures[4] = {
        "data ->> '$.commande_id', data ->> '$.credit', 0, data ->> '$.client.id'",
        "data ->> '$.client_id', data ->> '$.bon_achat', data ->> '$.solde_compte', NULL",
        "data ->> '$.depense_id', data ->> '$.montant', 0, NULL",
        "data ->> '$.caisse_id', data ->> '$.initialAmount', 0, NULL",
    };
    for (int k = 0; k < 4; ++k) {
        const QByteArray sql = QByteArray("SELECT data, ") + figures[k] + " FROM archive_rows WHERE archive_id = ?1 AND sub = ?2";
        Statement rows(raw, sql.constData());
        for (auto it = inheritable.rbegin(); it != inheritable.rend(); ++it) {
            rows.text(1, *it).text(2, kRawSubs[k]);
            while (sqlite3_step(rows.get()) == SQLITE_ROW) {
                RawRows::Row r{columnText(rows.get(), 1), columnText(rows.get(), 0), sqlite3_column_int64(rows.get(), 2),
                               sqlite3_column_int64(rows.get(), 3), columnText(rows.get(), 4)};
                if (r.id.isEmpty()) continue;
                // A newer row takes the place of the older one and keeps its position, so an id
                // appears once and the totals count it once, with its latest figures.
                const auto at = index[k].constFind(r.id);
                if (at == index[k].constEnd()) {
                    index[k].insert(r.id, qsizetype(out.rows[k].size()));
                    out.rows[k].push_back(std::move(r));
                } else {
                    out.rows[k][std::size_t(*at)] = std::move(r);
                }
            }
            sqlite3_reset(rows.get());
        }
    }
    return out;
}

CurrencyArchiveSummary rawSummary(const RawRows& inherited, const RawSelection& live) {
    // The inherited rows and the live documents are summed apart and added at the end. A customer
    // found in both is counted in each, as the two sets of ids are never merged.
    CurrencyArchiveSummary s;
    // The earlier archives' rows.
    s.commandesTotalCount = qint64(inherited.rows[0].size());
    QSet<QByteArray> withOrderCredit;
    for (const RawRows::Row& r : inherited.rows[0]) {
        if (r.a <= 0) continue;
        ++s.ventesCreditCount;
        s.totalCreditVentes += r.a;
        // A credit sale without a customer counts among the credit sales but not in the customers'
        // credit, so totalClientOrderCredit can be below totalCreditVentes.
        if (r.ref.isEmpty()) continue;
        withOrderCredit.insert(r.ref);
        s.totalClientOrderCredit += r.a;
    }
    // Starts from the customers with order credit, so one who appears only in the orders still
    // counts, and one who appears in both counts once.
    QSet<QByteArray> clientIds = withOrderCredit;
    for (const RawRows::Row& r : inherited.rows[1]) {
        clientIds.insert(r.id);
        s.totalBonAchat += r.a;
        s.totalSoldeCompte += r.b;
    }
    s.clientsCreditCount = clientIds.size();
    s.clientsWithOrderCreditCount = withOrderCredit.size();
    s.depensesCount = qint64(inherited.rows[2].size());
    for (const RawRows::Row& r : inherited.rows[2]) s.totalDepenses += r.a;
    s.caissesCount = qint64(inherited.rows[3].size());
    for (const RawRows::Row& r : inherited.rows[3]) s.totalCaissesInitial += r.a;
    // The live documents.
    CurrencyArchiveSummary l;
    l.commandesTotalCount = qint64(live.commandes.size());
    for (const RawDoc& d : live.commandes)
        if (d.a > 0) {
            ++l.ventesCreditCount;
            l.totalCreditVentes += d.a;
        }
    QSet<QByteArray> liveClients;
    for (const RawDoc& d : live.clients) {
        liveClients.insert(d.id);
        l.totalBonAchat += d.a;
        l.totalSoldeCompte += d.b;
    }
    // The pairs already hold one sum per customer, and adding their ids brings in customers who
    // were credited but have no document.
    for (const auto& [id, credit] : live.orderCredit) {
        liveClients.insert(id);
        l.totalClientOrderCredit += credit;
    }
    l.clientsCreditCount = liveClients.size();
    l.clientsWithOrderCreditCount = qint64(live.orderCredit.size());
    l.depensesCount = qint64(live.depenses.size());
    for (const RawDoc& d : live.depenses) l.totalDepenses += d.a;
    l.caissesCount = qint64(live.caisses.size());
    for (const RawDoc& d : live.caisses) l.totalCaissesInitial += d.a;
    return s + l;
}

CurrencyArchiveSummary rawPreview(sqlite3* raw) {
    const RawRows inherited = rawInherited(raw);
    const RawSelection live = rawSelect(raw);
    return rawSummary(inherited, live);
}

QByteArray stampJson(qint64 millis) {
    // Splits the milliseconds into whole seconds and nanoseconds: 1234567 gives 1234 seconds and
    // 567000000 nanoseconds.
    return "{\"_seconds\":" + QByteArray::number(millis / 1000) + ",\"_nanoseconds\":" + QByteArray::number(millis % 1000 * 1000000) + "}";
}

// The job as the engine runs it: the header; the inherited rows, then each kind's rows, then
// each kind's marks, in transactions of 80, the archive's progress written after each
// transaction (and before each phase) as a write of its own; the shop with "boutique_applied"
// in one transaction; the completion. Returns the rows written.
qint64 rawJob(sqlite3* raw, const QByteArray& archiveId) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Everything is read before the first write. The new archive, whose status "archiving" is
    // among those passed on, is then not yet in the list of archives, and the snapshots and
    // amounts are those from before the marks.
    const RawRows inherited = rawInherited(raw);
    const RawSelection live = rawSelect(raw);
    const CurrencyArchiveSummary summary = rawSummary(inherited, live);
    // Each live document counts twice, for its row and for its mark; the 3 are the header, the
    // shop and the completion. The first scale gives 20,000 + 2 * 106,250 + 3 = 232,503.
    const qint64 total = inherited.count() +
                         2 * qint64(live.commandes.size() + live.clients.size() + live.depenses.size() + live.caisses.size()) + 3;
    const Map header{{AK::boutiqueId, kShop},     {AK::boutiqueNom, "Boutique Kaloum"}, {AK::ancienneDevise, "GNF"},
                     {AK::nouvelleDevise, "EUR"}, {AK::status, "archiving"},          {AK::summary, summary.toJson()},
                     {AK::createdAt, docdb::Timestamp::fromMillis(now)},              {AK::createdBy, owner().toJson()},
                     {AK::boutiqueUpdates, Map{{"devise", "EUR"}, {"taux_euro", 1}}}, {AK::workUnitsTotal, total},
                     {AK::progressTotal, total},  {AK::progressCompleted, qint64(0)}, {AK::progressPhase, "loading"}};
    Statement(raw, "INSERT INTO archives VALUES(?1, ?2, ?3, ?4)").text(1, archiveId).text(2, utf8(kShop)).number(3, now).text(4, jsonText(header)).run();
    // The header just written is the first unit.
    qint64 completed = 1;

    Statement progress(raw, "UPDATE archives SET data = json_patch(data, ?2) WHERE id = ?1");
    // Called outside BEGIN and COMMIT, so each call is a commit of its own and costs a wait for
    // the disk, which is a good part of the job's time. json_patch replaces the four keys and
    // leaves the rest of the header. The status follows from the phase's name, so a new phase that
    // marks documents has to begin with "apply".
    const auto persist = [&](const char* phase, qint64 done) {
        const bool applying = QByteArray(phase).startsWith("apply") || QByteArray(phase) == "finalize";
        const QByteArray patch = "{\"progress_phase\":\"" + QByteArray(phase) + "\",\"progress_completed\":" + QByteArray::number(done) +
                                 ",\"progress_total\":" + QByteArray::number(total) + ",\"status\":\"" +
                                 (applying ? "applying" : "archiving") + "\"}";
        progress.text(1, archiveId).text(2, patch).run();
    };
    // Each slice of 80 in its own transaction, the progress after it.
    const auto slices = [&](const char* phase, std::size_t count, const std::function<void(std::size_t)>& write) {
        for (std::size_t offset = 0; offset < count; offset += kSlice) {
            const std::size_t end = std::min(count, offset + kSlice);
            exec(raw, "BEGIN");
            for (std::size_t i = offset; i < end; ++i) write(i);
            exec(raw, "COMMIT");
            completed += qint64(end - offset);
            persist(phase, completed);
        }
    };

    // When a live document has the id of an inherited row, its row is merged into that one: the
    // new keys win and the others stay, among them inherited_from_archive. The inherited rows
    // therefore have to be written first, or old figures would replace the live ones.
    const char* const upsertTail = " ON CONFLICT(archive_id, sub, id) DO UPDATE SET data = json_patch(data, excluded.data)";
    if (inherited.count() > 0) {
        persist("inherit_previous", completed);
        // json('true') stores a JSON boolean; a plain 'true' would be stored as a text.
        Statement copy(raw, (QByteArray("INSERT INTO archive_rows VALUES(?1, ?2, ?3, json_set(?4, '$.inherited_from_archive', json('true')))") +
                             upsertTail).constData());
        for (int k = 0; k < 4; ++k) {
            const std::vector<RawRows::Row>& rows = inherited.rows[k];
            slices("inherit_previous", rows.size(), [&](std::size_t i) {
                copy.text(1, archiveId).text(2, kRawSubs[k]).text(3, rows[i].id).text(4, rows[i].data).run();
            });
        }
    }

    const QByteArray devise = "GNF";
    // -> keeps a value as JSON, so the customer goes in as an object and not as quoted text, and
    // json(?3) does the same for the snapshot. The document is bound once and read at ?3 for every
    // field.
    Statement orderRow(raw, (QByteArray("INSERT INTO archive_rows VALUES(?1, 'ventes_credit', ?2, json_object('commande_id', ?2,"
                                        " 'numero_commande', ?3 -> '$.numero_commande', 'client', ?3 -> '$.client', 'credit', ?4,"
                                        " 'montant_total', ?3 -> '$.montant_total', 'montant_payer', ?3 -> '$.montant_payer',"
                                        " 'date_commande', ?3 -> '$.date_commande', 'devise', ?5, 'snapshot', json(?3)))") +
                             upsertTail).constData());
    persist("snapshot_orders", completed);
    slices("snapshot_orders", live.commandes.size(), [&](std::size_t i) {
        const RawDoc& d = live.commandes[i];
        orderRow.text(1, archiveId).text(2, d.id).text(3, d.data).number(4, d.a).text(5, devise).run();
    });
    // The customer's whole credit over the selected orders, or 0 for one selected for a voucher or
    // a balance only.
    const auto creditOf = [&live](const QByteArray& id) {
        const auto at = live.creditIndex.constFind(id);
        return at == live.creditIndex.constEnd() ? qint64(0) : live.orderCredit[std::size_t(*at)].second;
    };
    Statement clientRow(raw, (QByteArray("INSERT INTO archive_rows VALUES(?1, 'clients_credit', ?2, json_object('client_id', ?2,"
                                         " 'nom', ?3 -> '$.nom', 'telephone', ?3 -> '$.telephone', 'bon_achat', ?4, 'solde_compte', ?5,"
                                         " 'order_credit', ?6, 'devise', ?7, 'snapshot', json(?3)))") +
                              upsertTail).constData());
    persist("snapshot_clients", completed);
    slices("snapshot_clients", live.clients.size(), [&](std::size_t i) {
        const RawDoc& d = live.clients[i];
        clientRow.text(1, archiveId).text(2, d.id).text(3, d.data).number(4, d.a).number(5, d.b).number(6, creditOf(d.id)).text(7, devise).run();
    });
    Statement expenseRow(raw, (QByteArray("INSERT INTO archive_rows VALUES(?1, 'depenses', ?2, json_object('depense_id', ?2,"
                                          " 'numero_depense', ?3 -> '$.numero_depense', 'montant', ?3 -> '$.montant',"
                                          " 'description', ?3 -> '$.description', 'date_depense', ?3 -> '$.date_depense',"
                                          " 'devise', ?4, 'snapshot', json(?3)))") +
                               upsertTail).constData());
    persist("snapshot_expenses", completed);
    slices("snapshot_expenses", live.depenses.size(), [&](std::size_t i) {
        const RawDoc& d = live.depenses[i];
        expenseRow.text(1, archiveId).text(2, d.id).text(3, d.data).text(4, devise).run();
    });
    Statement sessionRow(raw, (QByteArray("INSERT INTO archive_rows VALUES(?1, 'caisses', ?2, json_object('caisse_id', ?2,"
                                          " 'date_only', ?3 -> '$.date_only', 'openedAt', ?3 -> '$.openedAt', 'closedAt', ?3 -> '$.closedAt',"
                                          " 'initialAmount', ?3 -> '$.initialAmount', 'closingAmount', ?3 -> '$.closingAmount',"
                                          " 'utilisateur', ?3 -> '$.utilisateur', 'devise', ?4, 'snapshot', json(?3)))") +
                               upsertTail).constData());
    persist("snapshot_caisses", completed);
    slices("snapshot_caisses", live.caisses.size(), [&](std::size_t i) {
        const RawDoc& d = live.caisses[i];
        sessionRow.text(1, archiveId).text(2, d.id).text(3, d.data).text(4, devise).run();
    });

    // Begins with a comma because it follows other keys in most patches; the sessions' patch has
    // none before it and drops that comma. The text is joined without escaping, so the archive's
    // id may hold no quote or backslash.
    const QByteArray marks = ",\"devise_archive\":\"GNF\",\"currency_archive_id\":\"" + archiveId + "\",\"currency_archived_at\":" + stampJson(now);
    // The column and the JSON both get the new value. The selection filters on the column, so
    // changing the JSON alone would leave the order among the live ones; the change also moves its
    // index entry, part of the cost being compared.
    Statement markOrder(raw, "UPDATE orders SET trashed = 1, data = json_patch(data, ?2) WHERE id = ?1");
    persist("apply_orders", completed);
    slices("apply_orders", live.commandes.size(), [&](std::size_t i) {
        const RawDoc& d = live.commandes[i];
        QByteArray patch = "{\"trashed\":true" + marks;
        // The amount owed is moved, not lost: order 3 ends with a credit of 0 and a credit_archive
        // of 13500. An order without credit gets neither key.
        if (d.a > 0) patch += ",\"credit\":0,\"credit_archive\":" + QByteArray::number(d.a);
        markOrder.text(1, d.id).text(2, patch + "}").run();
    });
    Statement markClient(raw, "UPDATE clients SET data = json_patch(data, ?2) WHERE id = ?1");
    persist("apply_clients", completed);
    slices("apply_clients", live.clients.size(), [&](std::size_t i) {
        const RawDoc& d = live.clients[i];
        markClient.text(1, d.id)
            .text(2, "{\"carte_reduction\":0,\"solde_compte\":0,\"carte_reduction_archive\":" + QByteArray::number(d.a) +
                         ",\"solde_compte_archive\":" + QByteArray::number(d.b) + marks + "}")
            .run();
    });
    Statement markExpense(raw, "UPDATE depenses SET data = json_patch(data, ?2) WHERE id = ?1");
    persist("apply_expenses", completed);
    slices("apply_expenses", live.depenses.size(), [&](std::size_t i) {
        markExpense.text(1, live.depenses[i].id).text(2, "{\"annulee\":true" + marks + "}").run();
    });
    // An open session closed on its closing amount, else on its opening amount.
    Statement markSession(raw, "UPDATE caisses SET data = json_patch(data, CASE WHEN ?3 THEN json_set(?2, '$.closedAt', ?4,"
                               " '$.closingAmount', coalesce(data ->> '$.closingAmount', data ->> '$.initialAmount', 0)) ELSE ?2 END)"
                               " WHERE id = ?1");
    const QByteArray closedAt = utf8(QDateTime::fromMSecsSinceEpoch(now).toString(Qt::ISODate));
    persist("apply_caisses", completed);
    slices("apply_caisses", live.caisses.size(), [&](std::size_t i) {
        const RawDoc& d = live.caisses[i];
        markSession.text(1, d.id).text(2, "{" + marks.mid(1) + "}").number(3, d.open ? 1 : 0).text(4, closedAt).run();
    });

    persist("finalize", completed);
    // The shop's new currency and the archive's note that it was applied go in together, so the
    // note can never stand without the currency, nor the currency without the note.
    exec(raw, "BEGIN");
    Statement(raw, "UPDATE boutiques SET data = json_patch(data, ?2) WHERE id = ?1")
        .text(1, utf8(kShop))
        .text(2, "{\"devise\":\"EUR\",\"taux_euro\":1}")
        .run();
    Statement(raw, "UPDATE archives SET data = json_patch(data, '{\"boutique_applied\":true}') WHERE id = ?1").text(1, archiveId).run();
    exec(raw, "COMMIT");
    persist("finalize", ++completed);
    // In json_patch a null removes the key, so last_error is taken out of the header, not stored
    // as null.
    Statement(raw, "UPDATE archives SET data = json_patch(data, ?2) WHERE id = ?1")
        .text(1, archiveId)
        .text(2, "{\"status\":\"completed\",\"applied_at\":" + stampJson(now) + ",\"progress_completed\":" + QByteArray::number(total) +
                     ",\"progress_total\":" + QByteArray::number(total) + ",\"progress_phase\":\"finalize\",\"last_error\":null}")
        .run();
    persist("finalize", total);

    // Counts the rows that exist, not the upserts made. The 3,000 inherited and 2,800 live
    // customers share 1,800 ids and leave 4,000 rows, so a side that failed to merge them would be
    // found out by the comparison.
    Statement counted(raw, "SELECT count(*) FROM archive_rows WHERE archive_id = ?1");
    counted.text(1, archiveId);
    sqlite3_step(counted.get());
    return sqlite3_column_int64(counted.get(), 0);
}

// Reads the four subcollections whole and counts their documents. It is called with the clock
// paused and the memory measure ended, so this reading is in neither figure.
qint64 engineRows(const QString& archiveId) {
    docdb::Database db = benchProcess().db();
    qint64 n = 0;
    for (const char* sub : kRawSubs) {
        const docdb::QuerySnapshot rows = bench::sync(db.collection(AK::collection).doc(archiveId).collection(QString::fromLatin1(sub)).get());
        n += qint64(rows.size());
    }
    return n;
}

// The preview on the engine timed, raw SQLite's beside it outside the time; both must give the
// same twelve totals. ratio: the engine's median over raw's.
void BM_Preview(benchmark::State& state) {
    useScale(state);
    // One copy serves all the iterations: raw SQLite's preview only selects, so each pass reads
    // the same documents.
    FreshCopy copy;
    CurrencyChangeArchiveService service(sources());
    std::vector<double> engineMs, rawMs;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        const CurrencyArchiveSummary engine = bench::sync(service.preview(shop()));
        engineMs.push_back(double(t.nsecsElapsed()) / 1e6);
        // Only the engine's part is in the benchmark's own time. The raw part and the checks run
        // while it is paused, and raw's time is kept by the separate timer for the counters.
        state.PauseTiming();
        t.start();
        const CurrencyArchiveSummary raw = rawPreview(copy.raw);
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!(engine == raw)) throw std::runtime_error("raw SQLite's totals differ from the engine's");
        // Equal totals would not show a mistake made on both sides, so the order count is also
        // held against the fixture's: 100,000 + 15,000 = 115,000.
        if (engine.commandesTotalCount != scale().orders + scale().oldOrderRows) throw std::runtime_error("the preview missed orders");
        state.ResumeTiming();
    }
    state.counters["raw_ms"] = median(rawMs);
    state.counters["ratio"] = median(engineMs) / median(rawMs);
}

// The whole change to EUR on the engine, then raw SQLite's on its own copy outside the time; both
// must write the same number of rows. Each side's memory at its peak beside its time.
void BM_WholeJob(benchmark::State& state) {
    useScale(state);
    std::vector<double> engineMs, rawMs, engineCpu, rawCpu, anon, rss, rssPeak, rawAnon, rawRss;
    QElapsedTimer t;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<FreshCopy> copy;
        // Made anew inside the loop, since the job marks what it archives: on the same copy a
        // second run would find no unmarked document to select.
        copy.emplace();
        CurrencyChangeArchiveService service(sources());
        std::optional<PeakMemory> memory;
        // Started after the copy and the service, so that the memory they already hold is in the
        // starting size and not in the growth.
        memory.emplace();
        state.ResumeTiming();
        double cpu = cpuMs();
        t.start();
        const QString archiveId = bench::sync(service.archiveAndApplyBoutiqueUpdate(
            "GNF", shop(), Map{{"devise", "EUR"}, {"taux_euro", 1}}, "EUR", {}, std::nullopt));
        engineMs.push_back(double(t.nsecsElapsed()) / 1e6);
        engineCpu.push_back(cpuMs() - cpu);
        memory->stop();
        anon.push_back(memory->anonGrowthMb());
        rss.push_back(memory->rssGrowthMb());
        rssPeak.push_back(memory->rssPeakMb());
        state.PauseTiming();
        // Replaces the engine's measure with a new one, which trims the heap and takes new
        // starting sizes. The engine's store is still open at this point, so what it holds counts
        // in raw's start and not in its growth.
        memory.emplace();
        cpu = cpuMs();
        t.start();
        const qint64 rawRows = rawJob(copy->raw, utf8(QStringLiteral("raw_archive_%1").arg(++n)));
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
        rawCpu.push_back(cpuMs() - cpu);
        memory->stop();
        rawAnon.push_back(memory->anonGrowthMb());
        rawRss.push_back(memory->rssGrowthMb());
        memory.reset();
        const qint64 rows = engineRows(archiveId);
        if (rows != rawRows) throw std::runtime_error("raw SQLite wrote another number of rows");
        state.counters["rows"] = double(rows);
        copy.reset();
        state.ResumeTiming();
    }
    // With one iteration to a repetition each median here is that run's single value; the spread
    // shows between the repetitions.
    state.counters["raw_ms"] = median(rawMs);
    state.counters["ratio"] = median(engineMs) / median(rawMs);
    state.counters["cpu_ms"] = median(engineCpu);
    state.counters["raw_cpu_ms"] = median(rawCpu);
    state.counters["cpu_ratio"] = median(engineCpu) / median(rawCpu);
    state.counters["anon_MB"] = median(anon);
    state.counters["rss_growth_MB"] = median(rss);
    state.counters["rss_peak_MB"] = median(rssPeak);
    state.counters["raw_anon_MB"] = median(rawAnon);
    state.counters["raw_rss_growth_MB"] = median(rawRss);
}

}  // namespace

// Args: the shop's orders, the earlier archive's order rows (20,000 rows in all at 15,000).
BENCHMARK(BM_Preview)->Args({100000, 15000})->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
// The first two sizes differ in the live orders, the last two in the inherited rows, so each pair
// shows how the time and memory grow with one of them. A single iteration keeps one copy to a
// measurement. CA_ONE, set to any value, gives one repetition instead of three; it is read when
// the benchmark is registered, before main.
BENCHMARK(BM_WholeJob)
    ->Args({25000, 15000})
    ->Args({100000, 15000})
    ->Args({100000, 195000})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(std::getenv("CA_ONE") ? 1 : 3);
