/*
 * Makes one SQLite file with the records of a large and a small shop, then opens a private copy of
 * it for the running process. The file is built under a temporary name behind a lock file and
 * takes its final name only once complete, so later runs find it ready. Names, amounts and dates
 * are worked out from a record's index. Customers and categories are batched straight into the
 * engine; the other kinds go through creations that commit for themselves, so their writes are
 * held back and must be flushed after each kind.
 */
#include "lists_fixture.h"
#include "lists_bench_support.h"

#include "app_indexes/application_indexes.h"
#include "bench_process.h"
#include "catalogue/catalogue_creation.h"
#include "catalogue/produit_keys.h"
#include "catalogue/produit.h"
#include "clock/clock.h"
#include "docdb/forwarding_client.h"
#include "foundation/write_guard_service.h"
#include "ledger/ledger_batch.h"
#include "orders/client_keys.h"
#include "orders/customer.h"
#include "restaurant/reservation.h"
#include "restaurant/reservation_keys.h"
#include "session/session_user_source.h"
#include "stock/entrepot.h"
#include "stock/entrepot_keys.h"
#include "stock/mouvement.h"
#include "stock/mouvement_write.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <filesystem>
#include <stdexcept>

using docdb::Map;

namespace lists_bench {
namespace {

// Both tables hold 20 names and are indexed with a literal 20, so a shorter table would be read
// past its end. Taking i % 20 for the given name and (i / 20) % 20 for the family name gives 400
// different pairs before they repeat.
const char* kGiven[] = {"Mariama", "Mamadou", "Fanta", "Ibrahima", "Aissatou", "Ousmane", "Kadiatou", "Alpha", "Hawa", "Sekou",
                        "Fatoumata", "Thierno", "Binta", "Lansana", "Djenabou", "Abdoulaye", "Nene", "Moussa", "Oumou", "Cellou"};
const char* kFamily[] = {"Diallo", "Barry", "Bah", "Camara", "Sylla", "Conde", "Soumah", "Keita", "Toure", "Sow",
                         "Balde", "Kaba", "Cisse", "Kourouma", "Fofana", "Bangoura", "Doumbouya", "Kante", "Traore", "Cherif"};

// The writes of the areas' own creations, kept and committed 500 at a time: one commit each
// would take most of an hour for the large shops.
class KeptWrites : public docdb::ForwardingClient {
public:
    using ForwardingClient::ForwardingClient;
    // Returns as if committed although nothing has reached the inner client yet, so whatever reads
    // the database before the next flush does not find these writes. The operation id is dropped,
    // as one flushed part can mix the writes of many commits.
    QCoro::Task<void> commit(std::vector<docdb::Write> writes, QString) override {
        for (docdb::Write& w : writes) kept_.push_back(std::move(w));
        // At 500 writes to a batch this flushes from 2,000 kept writes on, which bounds the memory
        // held while a large shop is made.
        if (kept_.size() >= size_t(docdb::WriteBatch::kMaxWrites) * 4) flush();
        co_return;
    }
    // Commits the kept writes in their order, waiting for each part before the next: 1,200 writes
    // go as 500, 500 and 200. The owner must call it after the last creation, because destroying
    // the object does not flush.
    void flush() {
        for (size_t at = 0; at < kept_.size(); at += docdb::WriteBatch::kMaxWrites) {
            const auto from = kept_.begin() + qsizetype(at);
            std::vector<docdb::Write> part(from, kept_.begin() + qsizetype(std::min(kept_.size(), at + docdb::WriteBatch::kMaxWrites)));
            QCoro::waitFor(inner_->commit(std::move(part), QString()));
        }
        // Cleared only after the last part, since the offsets above count from the start of the
        // whole list.
        kept_.clear();
    }

private:
    std::vector<docdb::Write> kept_;
};

QString folderOfFiles() { return QStringLiteral(DORVIK_LISTS_BENCH_DIR); }
QString fileName(int version) { return QStringLiteral("lists_v%1.sqlite").arg(version); }

// count records of one kind, each made by make(i), in batches of the engine's most writes.
void writeAll(docdb::Database& db, const QString& collection, const QString& idPrefix, int count, const std::function<Map(int)>& make) {
    // The inner loop stops at count, so a last batch may be short, and a count of zero commits
    // nothing.
    for (int start = 0; start < count; start += docdb::WriteBatch::kMaxWrites) {
        docdb::WriteBatch batch = db.batch();
        for (int i = start; i < std::min(count, start + docdb::WriteBatch::kMaxWrites); ++i)
            batch.set(db.collection(collection).doc(QStringLiteral("%1%2").arg(idPrefix).arg(i)), make(i));
        QCoro::waitFor(batch.commit());
    }
}

// A customer as the list's form adds it; one in three holds a voucher and, on accounts, a
// balance, as the increments of sales and deposits leave them.
Map customerOf(const Boutique& shop, int i) {
    // For i = 45 this gives "Ousmane Bah 45" and the telephone "620000045". The trailing number
    // keeps names distinct once the 400 pairs repeat.
    Map fields{{ClientKeys::nom, QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(kGiven[i % 20]), QString::fromUtf8(kFamily[(i / 20) % 20])).arg(i)},
               {ClientKeys::telephone, QStringLiteral("62%1").arg(i, 7, 10, QLatin1Char('0'))},
               {ClientKeys::adresse, QStringLiteral("Kaloum")}};
    Map m = Customer::newDocument(shop, fields);
    // Customer 9 gets a voucher of 500 * 2 = 1000 and a balance of 9000 - 2000 = 7000; customer 0
    // gets 0 and -2000. Balances therefore run from -2000 to 8000, with debts and credits both
    // present.
    if (i % 3 == 0) {
        m.insert(ClientKeys::carteReduction, qint64(500 * (i % 7)));
        m.insert(ClientKeys::soldeCompte, qint64(1000 * (i % 11) - 2000));
    }
    return m;
}

// A category as the category page's form adds it.
Map categoryOf(const Boutique& shop, int i) {
    return CatalogueCreation::categorieData(Map{{"nom", QStringLiteral("Rayon %1 %2").arg(QString::fromUtf8(kFamily[i % 20])).arg(i)},
                                                {"boutique", Map{{"id", shop.id}}}});
}

// Each through the area's own creation (one write each), as the forms make them.
void writeReservations(docdb::Database& db, const Boutique& shop, int count) {
    // From 200 days back to 200 days on: the page lists those from today.
    const QDateTime first(today().addDays(-200), QTime(12, 0));
    // Whole seconds: 34,560,000 / 100,000 gives 345 s between reservations for the large shop, and
    // 69,120 s (19.2 hours) for the small one. Rounding down ends the large series a little short
    // of the 200th day ahead. A count of zero would divide by zero.
    const qint64 stepSecs = 400LL * 86400 / count;
    for (int i = 0; i < count; ++i) {
        Reservation::create(db, benchProcess().guard(), shop,
                            Map{{ReservationKeys::nom, QStringLiteral("%1 %2").arg(QString::fromUtf8(kGiven[i % 20]), QString::fromUtf8(kFamily[(i / 20) % 20]))},
                                {ReservationKeys::telephone, QStringLiteral("62%1").arg(i, 7, 10, QLatin1Char('0'))},
                                {ReservationKeys::couverts, qint64(2 + i % 6)},
                                {ReservationKeys::dateHeure, first.addSecs(stepSecs * i)}});
        // Runs the events queued so far after records 999, 1999 and so on, so that they do not
        // pile up over a large shop.
        if (i % 1000 == 999) QCoreApplication::processEvents();
    }
}

void writeWarehouses(docdb::Database& db, const Boutique& shop, int count) {
    const Utilisateur admin = *session().user();
    for (int i = 0; i < count; ++i) {
        // The shop is embedded in the warehouse as a list entry with its id and name, so a change
        // to either in shop() changes what is stored here.
        Entrepot::create(admin, session().roles(),
                         Map{{EntrepotKeys::nom, QStringLiteral("Dépôt %1 %2").arg(QString::fromUtf8(kFamily[i % 20])).arg(i)},
                             {EntrepotKeys::boutiques, docdb::Array{Map{{"id", shop.id}, {"nom", shop.nom}}}}},
                         db, benchProcess().guard());
        if (i % 1000 == 999) QCoreApplication::processEvents();
    }
}

// Stock movements through the stock writer, entries and exits of the shop's ten products, one
// every few minutes over the last 400 days.
void writeMovements(docdb::Database& db, docdb::Database& direct, const Boutique& shop, int count) {
    // Kept in memory so that each movement's lines can be made without reading the products back.
    std::vector<Produit> products;
    // Committed at once: the writer reads them.
    docdb::WriteBatch batch = direct.batch();
    // The stock of 1,000,000 outlasts the exits: 33,334 of them at no more than 7 units are under
    // 234,000 units, even if all fell on one product.
    for (int p = 0; p < 10; ++p) {
        const QString id = QStringLiteral("%1_p%2").arg(shop.id).arg(p);
        Map data = CatalogueCreation::produitData(Map{{"nom", QStringLiteral("Article %1").arg(p)}, {"prix_vente", qint64(1000)},
                                                      {"suivre_stock", true}, {"stock", qint64(1000000)},
                                                      {"boutique", Map{{"id", shop.id}}}});
        batch.set(direct.collection(ProduitKeys::collection).doc(id), data);
        products.push_back(Produit::fromJson(id, data));
    }
    QCoro::waitFor(batch.commit());
    platform::FakeClock clock(QDateTime(today().addDays(-400), QTime(8, 0)));
    // The large shop steps by 345,600 ms, the small one by 69,120,000 ms. The LL suffix is needed,
    // as 400 days in milliseconds do not fit a 32-bit int.
    const qint64 stepMs = 400LL * 86400 * 1000 / count;
    for (int i = 0; i < count; ++i) {
        MouvementDraft d;
        d.boutique = shop.toJson();
        d.typeMouvement = i % 3 == 0 ? Mouvement::sortie : Mouvement::entree;
        d.note = QStringLiteral("Livraison %1").arg(i);
        // An exit (i % 3 == 0) has one line; entries have two or three. The products of a movement
        // are neighbours modulo 10 and so never repeat within it: i = 8 is an entry of 9 units
        // each of products 8, 9 and 0.
        for (int l = 0; l < 1 + i % 3; ++l) d.lignes.push_back({products[size_t((i + l) % 10)], qint64(1 + i % 9), std::nullopt});
        // A refusal abandons the whole build, so no file with missing movements gets the final
        // name.
        if (!QCoro::waitFor(MouvementWrite::write(std::move(d), db, benchProcess().guard(), clock, LedgerCommitter(benchProcess().guard()))))
            throw std::runtime_error("the stock writer refused a movement");
        // Moved on after each write, so the first movement falls at 08:00 on the first day and the
        // last one step before 08:00 on the fixture's today.
        clock.setNow(clock.now().addMSecs(stepMs));
    }
}

void build(const QString& file) {
    QElapsedTimer whole;
    whole.start();
    auto client = docdb::LocalClient::open(file, benchProcess().clock());
    declareApplicationIndexes(*client);
    benchProcess().useDatabase(client);
    docdb::Database db(client);
    for (bool big : {true, false}) {
        const Boutique s = shop(big);
        const int n = big ? kLarge : kSmall;
        // The prefix keeps the two shops' ids apart in the shared collections, as in "L_0" and
        // "S_0".
        const QString p = s.id + QLatin1Char('_');
        QElapsedTimer t;
        t.start();
        writeAll(db, ClientKeys::collection, p, n, [&](int i) { return customerOf(s, i); });
        writeAll(db, QStringLiteral("categories"), p, n, [&](int i) { return categoryOf(s, i); });
        std::fprintf(stderr, "lists bench: %s customers, categories %.1f s\n", qPrintable(s.id), t.restart() / 1000.0);
        // Wraps the same client, so flushed writes land in the same file as the direct ones above.
        auto kept = std::make_shared<KeptWrites>(client);
        docdb::Database keptDb(kept);
        writeReservations(keptDb, s, n);
        kept->flush();
        std::fprintf(stderr, "lists bench: %s reservations %.1f s\n", qPrintable(s.id), t.restart() / 1000.0);
        writeWarehouses(keptDb, s, n);
        kept->flush();
        std::fprintf(stderr, "lists bench: %s warehouses %.1f s\n", qPrintable(s.id), t.restart() / 1000.0);
        // Takes both databases: the movements are held back, while the products must be readable
        // at once.
        writeMovements(keptDb, db, s, n);
        kept->flush();
        std::fprintf(stderr, "lists bench: %s movements %.1f s\n", qPrintable(s.id), t.restart() / 1000.0);
    }
    // Runs what is still queued while the client is open, then gives up the process's hold on it
    // and this function's own. The variable db lasts until the return, so the caller looks for a
    // leftover -wal only afterwards.
    QCoreApplication::processEvents();
    benchProcess().useDatabase(nullptr);
    client.reset();
    std::fprintf(stderr, "lists bench: file made in %.1f s, %.0f MB, %s\n", whole.elapsed() / 1000.0, QFileInfo(file).size() / 1e6,
                 qPrintable(file));
}

QString madeFile() {
    const QString folder = folderOfFiles();
    QDir().mkpath(folder);
    const QString file = folder + QLatin1Char('/') + fileName(kVersion);
    // The usual path once the file exists, taken without the lock.
    if (QFileInfo::exists(file)) return file;
    QLockFile lock(folder + QStringLiteral("/lists.lock"));
    // Zero turns off expiry by age: a build takes minutes, longer than Qt's default of 30 seconds,
    // and another process must not take the lock meanwhile.
    lock.setStaleLockTime(0);
    if (!lock.lock()) throw std::runtime_error("cannot lock the lists bench's folder");
    // Asked again under the lock, as another process may have finished the file while this one
    // waited.
    if (QFileInfo::exists(file)) return file;
    for (int v = 1; v < kVersion; ++v) QFile::remove(folder + QLatin1Char('/') + fileName(v));
    const QString part = file + QStringLiteral(".part");
    // Leftovers of a build that broke off. An old -wal or -shm beside a new database would belong
    // to other contents.
    for (const QString& f : {part, part + "-wal", part + "-shm", docdb::LocalClient::openMarkerPath(part)}) QFile::remove(f);
    build(part);
    // A remaining -wal could hold commits that are not in the main file, and only the main file is
    // renamed and later copied.
    if (QFileInfo::exists(part + "-wal") || !QFile::rename(part, file)) throw std::runtime_error("the lists file was not closed cleanly");
    return file;
}

}  // namespace

// Fixed rather than read from the system, so the stored dates keep their distance from "today"
// whenever the benches run. Changing it means raising kVersion.
QDate today() { return QDate(2026, 12, 15); }

// Used both to build the file and to open the pages, so ids and enterprises match on the two
// sides.
Boutique shop(bool big) {
    const QString id = big ? QStringLiteral("L") : QStringLiteral("S");
    return Boutique::fromJson(id, Map{{"id", id}, {"nom", big ? "Grande" : "Petite"}, {"devise", "GNF"}, {"compte_client", true},
                                      {"entreprise", Map{{"id", big ? "EL" : "ES"}}}});
}

// The copy is made on the first call and shared by every bench of the process; records one bench
// changed would be seen by the next.
Fixture& Fixture::get() {
    static Fixture f;
    return f;
}

// The copy's folder sits beside the made file under a unique name, so runs at the same time do not
// share a database, and QTemporaryDir removes it at the end.
Fixture::Fixture() : dir_(QFileInfo(madeFile()).absolutePath() + QStringLiteral("/copy-XXXXXX")) {
    if (!dir_.isValid()) throw std::runtime_error("no folder for the lists file's copy");
    QDir().mkpath(dir_.path() + QStringLiteral("/kv"));
    // The key-value store gets a folder inside the copy's, so nothing saved there carries over to
    // another run.
    benchProcess().store().open(dir_.path() + QStringLiteral("/kv"));
    const QString copy = dir_.path() + QStringLiteral("/lists.sqlite");
    std::filesystem::copy_file(madeFile().toStdString(), copy.toStdString());
    client = docdb::LocalClient::open(copy, benchProcess().clock());
    declareApplicationIndexes(*client);
    benchProcess().useDatabase(client);
}

}  // namespace lists_bench
