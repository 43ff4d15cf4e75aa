#pragma once

// The libpq side of the shared server's store, for its own files only.
#include "docdb/pg_engine.h"

#include <QByteArray>
#include <QString>

#include <libpq-fe.h>

#include <functional>
#include <utility>
#include <vector>

namespace docdb::store::pg {

// Throws the Error a failed statement or connection means: "unavailable" for a lost
// connection, "aborted" for a serialisation failure, "deadline-exceeded" for a statement past
// its time-out, "invalid-argument" for a value too long to index, "internal" otherwise (what
// names the statement).
[[noreturn]] void failWith(PGconn* conn, const PGresult* res, const QString& what);

struct Result {
    PGresult* r = nullptr;
    Result() = default;
    explicit Result(PGresult* p) : r(p) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result(Result&& o) noexcept : r(o.r) { o.r = nullptr; }
    Result& operator=(Result&& o) noexcept {
        std::swap(r, o.r);
        return *this;
    }
    ~Result() {
        if (r) PQclear(r);
    }
    bool ok() const {
        const auto s = PQresultStatus(r);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
};

bool validSchema(const QString& s);
// Throws Error("unavailable") when the server cannot be reached.
PGconn* connectTo(const PgSettings& settings);

// Statements sent down libpq's pipeline without waiting for their answers; sync() sends a
// sync point and reads every answer in order. The connection is the caller's.
class Pipeline {
public:
    using OnResult = std::function<void(Result&)>;
    explicit Pipeline(PGconn* const& conn) : conn_(conn) {}

    bool active() const { return PQpipelineStatus(conn_) != PQ_PIPELINE_OFF; }
    // Each queues one statement; what names it in messages.
    void prepare(const QByteArray& name, const QByteArray& text, const QString& what);
    void send(const QByteArray& name, const QString& what, int n, const char* const* values, const int* lengths,
              const int* formats, OnResult onResult = {});
    void command(const char* sql);
    // Reads the answers, hands each to its onResult, then leaves the pipeline. Throws the
    // first failure (the server skipped the statements after it). Returns the rows changed by
    // the last answer, -1 when there was none.
    qint64 sync();
    // Forgets what was sent, for a lost connection (its reset ends the pipeline).
    void drop() { pending_.clear(); }

private:
    void enter();
    struct Pending {
        QString what;
        OnResult onResult;
    };
    PGconn* const& conn_;
    std::vector<Pending> pending_;
};

}  // namespace docdb::store::pg
