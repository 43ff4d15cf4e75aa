#include "docdb/pg_conn.h"

#include "docdb/types.h"

#include <QRegularExpression>

#include <cstdlib>
#include <cstring>
#include <exception>

namespace docdb::store::pg {

namespace {

// SQLSTATEs that mean "run the same thing again": serialisation failure, deadlock.
bool isRetryable(const char* state) {
    return state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0);
}

}  // namespace

[[noreturn]] void failWith(PGconn* conn, const PGresult* res, const QString& what) {
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const QString msg = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(conn)).trimmed();
    // 08: the connection failed; 57P0: the server is shutting down or ended this session
    // (its socket may not have been seen closed yet). No state at all: libpq's own failure,
    // such as a server that closed the connection while a statement was sent, before the
    // connection reads as bad.
    if (PQstatus(conn) != CONNECTION_OK || !state || std::strncmp(state, "08", 2) == 0 ||
        std::strncmp(state, "57P0", 4) == 0)
        throw Error(Code::Unavailable, QStringLiteral("The shared database is unreachable: %1").arg(msg));
    if (isRetryable(state)) throw Error(Code::Aborted, QStringLiteral("Shared database: %1").arg(msg));
    // 57014: cancelled, which the statement time-out does; the session stays usable.
    if (state && std::strcmp(state, "57014") == 0)
        throw Error(Code::DeadlineExceeded, QStringLiteral("Shared database: %1 ran past its time limit (%2)").arg(what, msg));
    // 54000: a value too long for a B-tree index row (about 2.7 KB of sort key).
    if (state && std::strcmp(state, "54000") == 0)
        throw Error(Code::InvalidArgument,
                    QStringLiteral("A field value is too long to be indexed on the shared server (%1)").arg(msg));
    throw Error(Code::Internal, QStringLiteral("Shared database: %1: %2").arg(what, msg));
}

bool validSchema(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    return re.match(s).hasMatch();
}

PGconn* connectTo(const PgSettings& settings) {
    PGconn* conn = PQconnectdb(settings.conninfo.toUtf8().constData());
    if (!conn) throw Error(Code::Unavailable, QStringLiteral("Out of memory connecting to the shared database"));
    if (PQstatus(conn) != CONNECTION_OK) {
        // libpq's message names the host and the reason, never the password.
        const QString msg = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        throw Error(Code::Unavailable, QStringLiteral("Cannot connect to the shared database: %1").arg(msg));
    }
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    return conn;
}

void Pipeline::enter() {
    if (!active() && !PQenterPipelineMode(conn_)) failWith(conn_, nullptr, QStringLiteral("pipeline"));
}

void Pipeline::prepare(const QByteArray& name, const QByteArray& text, const QString& what) {
    enter();
    if (!PQsendPrepare(conn_, name.constData(), text.constData(), 0, nullptr)) failWith(conn_, nullptr, what);
    pending_.push_back(Pending{what, {}});
}

void Pipeline::send(const QByteArray& name, const QString& what, int n, const char* const* values, const int* lengths,
                    const int* formats, OnResult onResult) {
    enter();
    if (!PQsendQueryPrepared(conn_, name.constData(), n, values, lengths, formats, 1)) failWith(conn_, nullptr, what);
    pending_.push_back(Pending{what, std::move(onResult)});
}

void Pipeline::command(const char* sql) {
    enter();
    if (!PQsendQueryParams(conn_, sql, 0, nullptr, nullptr, nullptr, nullptr, 0))
        failWith(conn_, nullptr, QString::fromLatin1(sql));
    pending_.push_back(Pending{QString::fromLatin1(sql), {}});
}

qint64 Pipeline::sync() {
    if (!active()) return -1;
    std::exception_ptr first;
    const auto keep = [&](const auto& f) {
        if (first) return;
        try {
            f();
        } catch (...) {
            first = std::current_exception();
        }
    };
    qint64 changed = -1;
    std::vector<Pending> pending;
    pending.swap(pending_);
    if (!PQpipelineSync(conn_)) {
        keep([&] { failWith(conn_, nullptr, QStringLiteral("sync")); });
    } else {
        for (auto& p : pending) {
            Result r(PQgetResult(conn_));
            if (!r.r) {  // the connection went away
                keep([&] { failWith(conn_, nullptr, p.what); });
                break;
            }
            if (r.ok()) {
                changed = std::atoll(PQcmdTuples(r.r));
                if (p.onResult) keep([&] { p.onResult(r); });
            } else if (PQresultStatus(r.r) != PGRES_PIPELINE_ABORTED) {
                keep([&] { failWith(conn_, r.r, p.what); });
            }
            while (PGresult* rest = PQgetResult(conn_)) PQclear(rest);
        }
        if (PQstatus(conn_) == CONNECTION_OK) {
            Result end(PQgetResult(conn_));
            if (!end.r || PQresultStatus(end.r) != PGRES_PIPELINE_SYNC)
                keep([&] { failWith(conn_, end.r, QStringLiteral("sync")); });
        }
    }
    // Only fails with answers still unread, which a lost connection leaves; its reset ends
    // the pipeline too.
    if (PQstatus(conn_) == CONNECTION_OK && !PQexitPipelineMode(conn_))
        keep([&] { failWith(conn_, nullptr, QStringLiteral("pipeline")); });
    if (first) std::rethrow_exception(first);
    return changed;
}

}  // namespace docdb::store::pg
