/*
 * Opens a pair of database files and lets a marker file decide whether their content is reused or
 * built again. The marker is written last, so a build that throws leaves none and the next call
 * starts from deleted files.
 */
#include "kept_stores.h"

#include "app_indexes/application_indexes.h"
#include "bench_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace bench {

KeptStores openKeptStores(const QString& folder, const QString& name, int version, const std::function<void(const KeptStores&)>& build) {
    QDir().mkpath(folder);
    // Name "sales" at version 3 gives "sales_v3.done" beside its two databases; raising the
    // version therefore misses the old marker and builds anew.
    const QString base = folder + QLatin1Char('/') + name + QStringLiteral("_v%1").arg(version);
    const QString done = base + QStringLiteral(".done");
    const bool cached = QFileInfo::exists(done);
    // The -wal and -shm files go too: SQLite could otherwise apply an old log to the new database.
    if (!cached)
        for (const QString& f : {base + "_docdb.sqlite", base + "_raw.sqlite"})
            for (const QString& s : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(f + s);
    KeptStores kept;
    kept.docdb = docdb::LocalClient::open(base + "_docdb.sqlite", benchProcess().clock());
    declareApplicationIndexes(*kept.docdb);
    if (sqlite3_open((base + "_raw.sqlite").toUtf8().constData(), &kept.raw) != SQLITE_OK)
        throw std::runtime_error("cannot open the raw database of " + name.toStdString());
    if (!cached) {
        build(kept);
        QFile marker(done);
        if (!marker.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot mark the fixture made");
    }
    return kept;
}

}  // namespace bench
