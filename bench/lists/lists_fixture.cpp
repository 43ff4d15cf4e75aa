#include "lists_fixture.h"

#include "app_indexes/application_indexes.h"
#include "bench_process.h"
#include "orders/client_keys.h"
#include "orders/customer.h"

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

const char* kGiven[] = {"Mariama", "Mamadou", "Fanta", "Ibrahima", "Aissatou", "Ousmane", "Kadiatou", "Alpha", "Hawa", "Sekou",
                        "Fatoumata", "Thierno", "Binta", "Lansana", "Djenabou", "Abdoulaye", "Nene", "Moussa", "Oumou", "Cellou"};
const char* kFamily[] = {"Diallo", "Barry", "Bah", "Camara", "Sylla", "Conde", "Soumah", "Keita", "Toure", "Sow",
                         "Balde", "Kaba", "Cisse", "Kourouma", "Fofana", "Bangoura", "Doumbouya", "Kante", "Traore", "Cherif"};

QString folderOfFiles() { return QStringLiteral(DORVIK_LISTS_BENCH_DIR); }
QString fileName(int version) { return QStringLiteral("lists_v%1.sqlite").arg(version); }

// count records of one kind, each made by make(i), in batches of the engine's most writes.
void writeAll(docdb::Database& db, const QString& collection, const QString& idPrefix, int count, const std::function<Map(int)>& make) {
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
    Map fields{{ClientKeys::nom, QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(kGiven[i % 20]), QString::fromUtf8(kFamily[(i / 20) % 20])).arg(i)},
               {ClientKeys::telephone, QStringLiteral("62%1").arg(i, 7, 10, QLatin1Char('0'))},
               {ClientKeys::adresse, QStringLiteral("Kaloum")}};
    Map m = Customer::newDocument(shop, fields);
    if (i % 3 == 0) {
        m.insert(ClientKeys::carteReduction, qint64(500 * (i % 7)));
        m.insert(ClientKeys::soldeCompte, qint64(1000 * (i % 11) - 2000));
    }
    return m;
}

void build(const QString& file) {
    QElapsedTimer whole;
    whole.start();
    auto client = docdb::LocalClient::open(file, benchProcess().clock());
    declareApplicationIndexes(*client);
    docdb::Database db(client);
    for (bool big : {true, false}) {
        const Boutique s = shop(big);
        const int n = big ? kLarge : kSmall;
        const QString p = s.id + QLatin1Char('_');
        writeAll(db, ClientKeys::collection, p, n, [&](int i) { return customerOf(s, i); });
    }
    client.reset();
    std::fprintf(stderr, "lists bench: file made in %.1f s, %.0f MB, %s\n", whole.elapsed() / 1000.0, QFileInfo(file).size() / 1e6,
                 qPrintable(file));
}

QString madeFile() {
    const QString folder = folderOfFiles();
    QDir().mkpath(folder);
    const QString file = folder + QLatin1Char('/') + fileName(kVersion);
    if (QFileInfo::exists(file)) return file;
    QLockFile lock(folder + QStringLiteral("/lists.lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock()) throw std::runtime_error("cannot lock the lists bench's folder");
    if (QFileInfo::exists(file)) return file;
    for (int v = 1; v < kVersion; ++v) QFile::remove(folder + QLatin1Char('/') + fileName(v));
    const QString part = file + QStringLiteral(".part");
    for (const QString& f : {part, part + "-wal", part + "-shm", docdb::LocalClient::openMarkerPath(part)}) QFile::remove(f);
    build(part);
    if (QFileInfo::exists(part + "-wal") || !QFile::rename(part, file)) throw std::runtime_error("the lists file was not closed cleanly");
    return file;
}

}  // namespace

Boutique shop(bool big) {
    const QString id = big ? QStringLiteral("L") : QStringLiteral("S");
    Boutique b = Boutique::fromJson(id, Map{{"id", id}, {"nom", big ? "Grande" : "Petite"}, {"devise", "GNF"}, {"compte_client", true},
                                            {"entreprise", Map{{"id", "E1"}}}});
    return b;
}

Fixture& Fixture::get() {
    static Fixture f;
    return f;
}

Fixture::Fixture() : dir_(QFileInfo(madeFile()).absolutePath() + QStringLiteral("/copy-XXXXXX")) {
    if (!dir_.isValid()) throw std::runtime_error("no folder for the lists file's copy");
    QDir().mkpath(dir_.path() + QStringLiteral("/kv"));
    benchProcess().store().open(dir_.path() + QStringLiteral("/kv"));
    const QString copy = dir_.path() + QStringLiteral("/lists.sqlite");
    std::filesystem::copy_file(madeFile().toStdString(), copy.toStdString());
    client = docdb::LocalClient::open(copy, benchProcess().clock());
    declareApplicationIndexes(*client);
    benchProcess().useDatabase(client);
}

}  // namespace lists_bench
