/*
 * Builds a private PostgreSQL server from the installed initdb and pg_ctl, and hands tests a
 * connection string and schema names for it. The Cluster constructor finds the tools, prepares a
 * folder, runs initdb and calls start(); a tool that fails surfaces as an exception from run().
 * conninfo() prefers the server named in the environment and otherwise makes one Cluster for the
 * whole process on first use. freshSchema() calls conninfo(), so asking for a schema can be what
 * starts the server.
 */
#include "support/pg_test_cluster.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace testpg {

namespace {

// Debian's per-version folders, newest first.
QStringList versionBinDirs() {
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers: as text, "9" would sort ahead of "16".
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    QStringList dirs;
    for (const auto& v : found) dirs << versions.filePath(v + QStringLiteral("/bin"));
    return dirs;
}

// Both tools must be found, since the constructor runs initdb and pg_ctl from the one folder
// returned. A pg_ctl in PATH may be a symbolic link, so it is resolved to reach the folder it
// really lives in. An empty result means no usable pair.
QString binDir() {
    const QString inPath = QStandardPaths::findExecutable(QStringLiteral("pg_ctl"));
    if (!inPath.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("initdb")).isEmpty())
        return QFileInfo(QFileInfo(inPath).canonicalFilePath()).absolutePath();
    for (const QString& dir : versionBinDirs())
        if (QFileInfo::exists(dir + QStringLiteral("/pg_ctl")) && QFileInfo::exists(dir + QStringLiteral("/initdb")))
            return dir;
    return QString();
}

// PostgreSQL refuses to run as root: the cluster then belongs to an unprivileged account.
QString runAsUser() {
    if (geteuid() != 0) return QString();
    for (const char* name : {"postgres", "nobody"})
        if (getpwnam(name)) return QString::fromLatin1(name);
    return QString();
}

// Runs one tool to its end, through runuser when an account is given. A tool that cannot start,
// crashes, exits non-zero or takes over 120 seconds throws, with its output in the message;
// merging the channels puts the error stream there too.
void run(const QString& user, const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (user.isEmpty()) p.start(program, args);
    else p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), user, QStringLiteral("--"), program} + args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(p.readAll())).toStdString());
}

}  // namespace

// The folder lives as long as this struct. ~Cluster stops the server before d_ is destroyed, so
// the files are removed after the stop; a constructor that throws still removes them.
struct Cluster::Parts {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/dorvik-pg-XXXXXX")};
    QString user, data, pgCtl, conninfo;
    bool started = false;
    bool durable = false;
};

Cluster::Cluster(bool durableCommits) : d_(std::make_unique<Parts>()) {
    d_->durable = durableCommits;
    const QString bin = binDir();
    if (bin.isEmpty()) throw std::runtime_error("initdb and pg_ctl are not installed");
    if (!d_->dir.isValid()) throw std::runtime_error("no temporary folder for the test cluster");
    d_->user = runAsUser();
    d_->data = d_->dir.filePath(QStringLiteral("data"));
    if (!d_->user.isEmpty()) {
        // QTemporaryDir makes the folder accessible to its owner alone, here root, so without the
        // change of owner initdb could not create the data folder as the other account.
        const passwd* pw = getpwnam(d_->user.toLocal8Bit().constData());
        if (!pw || chown(d_->dir.path().toLocal8Bit().constData(), pw->pw_uid, pw->pw_gid) != 0)
            throw std::runtime_error("cannot hand the test cluster's folder to its user");
    }
    d_->pgCtl = bin + QStringLiteral("/pg_ctl");
    // With "trust" the server asks for no password, so conninfo carries none. The C locale sorts
    // text by bytes, whatever the machine's own locale.
    run(d_->user, bin + QStringLiteral("/initdb"),
        {QStringLiteral("-D"), d_->data, QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-U"),
         QStringLiteral("dorvik"), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
         QStringLiteral("--no-sync")});
    // A host that is a path makes libpq look for a unix socket in that folder. The port only goes
    // into the socket's file name, so clusters in different folders can all use 5432. The string
    // stays valid across stop() and start().
    d_->conninfo = QStringLiteral("host=%1 port=5432 dbname=postgres user=dorvik").arg(d_->dir.path());
    start();
}

Cluster::~Cluster() { stop(); }

void Cluster::start() {
    if (d_->started) return;
    // A unix socket in the folder and no TCP listener: nothing outside this machine's
    // folder can reach it, and parallel test processes never meet on a port.
    const QString options = QStringLiteral("-c listen_addresses='' -k %1 -c fsync=off -c synchronous_commit=%2"
                                           " -c full_page_writes=off -c max_connections=200")
                                .arg(d_->dir.path(), d_->durable ? QStringLiteral("on") : QStringLiteral("off"));
    // -w returns once the server is ready, after any replay of the log that an immediate stop left
    // to do. Its limit of 60 seconds is below the 120 in run(), so pg_ctl gives up first and can
    // say why.
    run(d_->user, d_->pgCtl,
        {QStringLiteral("-D"), d_->data, QStringLiteral("-o"), options, QStringLiteral("-l"),
         d_->dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
         QStringLiteral("start")});
    // Set only after success, so a start that threw can be tried again.
    d_->started = true;
}

void Cluster::stop() {
    if (!d_->started) return;
    // Cleared before the attempt, so the destructor does not repeat a stop that failed. The
    // exception is swallowed because the destructor calls this, and one escaping from there would
    // terminate the process.
    d_->started = false;
    try {
        run(d_->user, d_->pgCtl, {QStringLiteral("-D"), d_->data, QStringLiteral("-m"), QStringLiteral("immediate"),
                                  QStringLiteral("-w"), QStringLiteral("stop")});
    } catch (const std::exception&) {
    }
}

const QString& Cluster::conninfo() const { return d_->conninfo; }

namespace {

// The static is constructed before conninfo() registers its exit handler. Exit runs these in
// reverse order, so the handler still finds a live pointer to reset.
std::unique_ptr<Cluster>& cluster() {
    static std::unique_ptr<Cluster> c;
    return c;
}

}  // namespace

bool available() { return qEnvironmentVariableIsSet("DORVIK_TEST_PG") || !binDir().isEmpty(); }

bool serverInstalled() {
    const QStringList tools{QStringLiteral("postgres"), QStringLiteral("pg_ctl"), QStringLiteral("initdb")};
    for (const QString& tool : tools)
        if (!QStandardPaths::findExecutable(tool).isEmpty()) return true;
    for (const QString& dir : versionBinDirs())
        for (const QString& tool : tools)
            if (QFileInfo::exists(dir + QLatin1Char('/') + tool)) return true;
    return false;
}

QString unavailableReason() {
    return QStringLiteral("PostgreSQL is not installed (no initdb and pg_ctl in PATH or /usr/lib/postgresql/*/bin) "
                          "and DORVIK_TEST_PG is not set: the shared engine's runs are left out");
}

QString conninfo() {
    const QString given = qEnvironmentVariable("DORVIK_TEST_PG");
    if (!given.isEmpty()) return given;
    static std::once_flag once;
    // If the constructor throws, the flag stays unset and the next call tries again; concurrent
    // first callers wait for the one cluster.
    std::call_once(once, [] {
        cluster() = std::make_unique<Cluster>();
        // Stopped at exit, whatever the tests' outcome.
        std::atexit([] { cluster().reset(); });
    });
    return cluster()->conninfo();
}

docdb::store::PgSettings freshSchema() {
    // Atomic, so threads of one process get different numbers. The first schema of process 4021 is
    // "t4021_1_" and up to seven base-36 digits; the leading letter keeps the name from starting
    // with a digit.
    static QAtomicInteger<int> counter = 0;
    docdb::store::PgSettings s;
    s.conninfo = conninfo();
    // Process ids come round again and schemas outlive their tests: a random part keeps a new
    // process off the rows an earlier one of the same id left.
    s.schema = QStringLiteral("t%1_%2_%3")
                   .arg(QCoreApplication::applicationPid())
                   .arg(++counter)
                   .arg(QRandomGenerator::system()->generate(), 0, 36);
    return s;
}

void toSingleRowChangeLog(const docdb::store::PgSettings& settings) {
    auto sql = docdb::store::openPostgresEngine(settings);
    // One transaction: if any statement fails, the tables stay as they were. Two rows with the
    // same seq, as separate logs could hold, would make the new primary key fail. commit_head must
    // be filled before log_heads is dropped, as it takes its number from there.
    sql->exec(QStringLiteral(
        "BEGIN;"
        "ALTER TABLE changes DROP CONSTRAINT changes_pkey;"
        "ALTER TABLE changes DROP COLUMN ent;"
        "ALTER TABLE changes ADD PRIMARY KEY(seq);"
        "CREATE TABLE commit_head(id INTEGER PRIMARY KEY, seq BIGINT NOT NULL);"
        "INSERT INTO commit_head(id, seq) SELECT 1, seq FROM log_heads WHERE ent='';"
        "DROP TABLE log_heads;"
        "COMMIT;"));
}

}  // namespace testpg
