// The wake-up connection of a change feed.
#include "docdb/pg_conn.h"

#include "docdb/types.h"

#include <limits>

namespace docdb::store {

using pg::Result;

QString wakeupChannel(const QString& schema) { return QStringLiteral("dorvik_changes_") + schema; }

// ---- PgWakeups --------------------------------------------------------------------------------

struct PgWakeups::Conn {
    PGconn* c = nullptr;
    ~Conn() {
        if (c) PQfinish(c);
    }
};

PgWakeups::PgWakeups(const PgSettings& settings) : settings_(settings) {
    // Checked before connecting, because connect() puts the schema into the text of its LISTEN
    // command.
    if (!pg::validSchema(settings.schema))
        throw Error(Code::InvalidArgument, QStringLiteral("The shared database's schema must be a lower-case identifier"));
    connect();
}

// Defined here, where Conn is complete, as unique_ptr needs that to delete it.
PgWakeups::~PgWakeups() = default;

void PgWakeups::connect() {
    // Held locally until LISTEN succeeds, so a throw on the way closes the new connection and
    // leaves conn_ null.
    auto conn = std::make_unique<Conn>();
    conn->c = pg::connectTo(settings_);
    Result r(PQexec(conn->c, QStringLiteral("LISTEN \"%1\"").arg(wakeupChannel(settings_.schema)).toUtf8().constData()));
    if (!r.ok()) pg::failWith(conn->c, r.r, QStringLiteral("LISTEN"));
    conn_ = std::move(conn);
}

void PgWakeups::reconnect() {
    // If connect() then throws, socket() gives -1 and takeWakeups() throws until a later
    // reconnect() succeeds.
    conn_.reset();
    connect();
}

// A reconnect can change the descriptor, so a watcher must ask for it again.
int PgWakeups::socket() const { return conn_ && PQstatus(conn_->c) == CONNECTION_OK ? PQsocket(conn_->c) : -1; }

std::vector<PgWakeups::Wakeup> PgWakeups::takeWakeups() {
    // PQnotifies reads nothing from the socket itself, so the waiting input is taken in first.
    if (!conn_ || !PQconsumeInput(conn_->c) || PQstatus(conn_->c) != CONNECTION_OK)
        throw Error(Code::Unavailable, QStringLiteral("The shared database's change feed lost its connection"));
    std::vector<Wakeup> out;
    while (PGnotify* n = PQnotifies(conn_->c)) {
        bool ok = false;
        const QByteArray extra(n->extra);
        // "42 audit" gives sequence 42 and log "audit"; "42" alone leaves the log empty.
        const qsizetype space = extra.indexOf(' ');
        const qint64 seq = (space < 0 ? extra : extra.first(space)).toLongLong(&ok);
        const QString log = space < 0 ? QString() : QString::fromUtf8(extra.mid(space + 1));
        // One that names no sequence has the log read all the same.
        out.push_back(Wakeup{ok && seq > 0 ? seq : std::numeric_limits<qint64>::max(), n->be_pid, log});
        PQfreemem(n);
    }
    return out;
}

}  // namespace docdb::store
