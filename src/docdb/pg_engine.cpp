#include "docdb/pg_engine.h"

#include "docdb/pg_conn.h"
#include "docdb/types.h"
#include "errors/what_of.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcPgEngine, "dorvik.docdb.pg")

namespace docdb::store {

namespace {

using pg::connectTo;
using pg::failWith;
using pg::Result;
using pg::validSchema;

// "?12" becomes "$12"; the statements hold no quoted question marks.
QString toDollarParams(const QString& sql) {
    QString out;
    out.reserve(sql.size());
    bool quoted = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('?') && i + 1 < sql.size() && sql[i + 1].isDigit()) out += QLatin1Char('$');
        else out += c;
    }
    return out;
}

qint64 readBigEndian(const char* p, int n) {
    qint64 v = (n > 0 && (static_cast<unsigned char>(p[0]) & 0x80)) ? -1 : 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

class PgEngine;

// Whether a statement only writes: nothing it returns is read, so inside a transaction it can
// go down the pipeline without waiting for its answer.
bool onlyWrites(const QString& sql) {
    const QString head = sql.left(7).toUpper();
    return (head.startsWith(QLatin1String("INSERT ")) || head.startsWith(QLatin1String("UPDATE ")) ||
            head.startsWith(QLatin1String("DELETE "))) &&
           !sql.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive);
}

// The document's encoded fields: the one parameter that goes into no index.
const QString kPutDocument = QStringLiteral("INSERT INTO docs(coll, name, version, data)");
constexpr int kPutDocumentData = 4;
// Reconnection attempts while the server is away: the first at once, then spaced out up to
// the cap, so that a request fails fast meanwhile and the server is not flooded when it is back.
constexpr std::chrono::milliseconds kFirstReconnectWait{50};
constexpr std::chrono::milliseconds kLongestReconnectWait{2000};

bool onlyReads(const QString& sql) { return sql.left(7).toUpper().startsWith(QLatin1String("SELECT ")); }

// A value that may not fit an index row (about 2.7 KB): its write runs at once, so that the
// refusal comes from the write that made it.
constexpr qsizetype kMaybeTooLongToIndex = 2000;

class PgStmt final : public EngineStmt {
public:
    PgStmt(PgEngine* engine, QString sql)
        : engine_(engine), sql_(std::move(sql)), onlyWrites_(onlyWrites(sql_)),
          unindexedParam_(sql_.startsWith(kPutDocument) ? kPutDocumentData : 0) {}

    void bind(int i, qint64 v) override { param(i) = {QByteArray::number(v), false}; }
    void bind(int i, const QString& v) override { param(i) = {v.toUtf8(), false}; }
    void bindBlob(int i, const QByteArray& v) override { param(i) = {v, true}; }
    bool step() override;
    void reset() override {
        res_ = Result();
        row_ = -1;
        sent_ = false;
    }
    void clearBindings() override { params_.clear(); }
    qint64 integer(int col) const override {
        const char* p = PQgetvalue(res_.r, row_, col);
        return readBigEndian(p, PQgetlength(res_.r, row_, col));
    }
    QString text(int col) const override {
        return QString::fromUtf8(PQgetvalue(res_.r, row_, col), PQgetlength(res_.r, row_, col));
    }
    QByteArray blob(int col) const override { return blobView(col).toByteArray(); }
    QByteArrayView blobView(int col) const override {
        return QByteArrayView(PQgetvalue(res_.r, row_, col), PQgetlength(res_.r, row_, col));
    }
    bool isNull(int col) const override { return PQgetisnull(res_.r, row_, col); }

private:
    struct Param {
        QByteArray bytes;
        bool binary = false;
    };
    Param& param(int i) {
        if (int(params_.size()) < i) params_.resize(size_t(i));
        return params_[size_t(i - 1)];
    }
    bool mayBeTooLongToIndex() const {
        for (size_t i = 0; i < params_.size(); ++i)
            if (int(i + 1) != unindexedParam_ && params_[i].bytes.size() > kMaybeTooLongToIndex) return true;
        return false;
    }
    PgEngine* engine_;
    QString sql_;
    bool onlyWrites_;
    int unindexedParam_;
    std::vector<Param> params_;
    Result res_;
    int row_ = -1;
    bool sent_ = false;
};

// Inside a write transaction, statements whose answer nobody reads (writes) go down libpq's
// pipeline without waiting; the first statement whose rows are read, or the commit, sends a
// sync and collects every answer in order. A sale's thirty-odd writes thus cost the round
// trips of its reads, not one each. A failure anywhere in the pipeline is reported at that
// sync point, still inside the transaction, which the caller then rolls back whole.
class PgEngine final : public SqlEngine {
public:
    explicit PgEngine(const PgSettings& settings) : settings_(settings), channel_(wakeupChannel(settings.schema)) {
        conn_ = connectTo(settings_);
        name_ = QStringLiteral("%1 on %2:%3").arg(QString::fromUtf8(PQdb(conn_)), QString::fromUtf8(PQhost(conn_)),
                                                  QString::fromUtf8(PQport(conn_)));
        setUpSession();
    }
    ~PgEngine() override { PQfinish(conn_); }

    Kind kind() const override { return Kind::Postgres; }
    QString name() const override { return name_; }
    int sessionId() const override { return conn_ && PQstatus(conn_) == CONNECTION_OK ? PQbackendPID(conn_) : 0; }

    std::unique_ptr<EngineStmt> prepare(const QString& sql) override {
        if (!inWrite_) ensureConnected();
        statementName(sql);  // a bad statement fails here, as SQLite's prepare does
        return std::make_unique<PgStmt>(this, sql);
    }

    // The server-side name of a statement, prepared on first use.
    QByteArray statementName(const QString& sql) {
        auto it = prepared_.constFind(sql);
        if (it != prepared_.constEnd()) return *it;
        const QByteArray name = "s" + QByteArray::number(++statements_);
        const QByteArray text = toDollarParams(sql).toUtf8();
        if (pipelined()) {
            pipe_.prepare(name, text, sql.left(60));
            sync();
        } else {
            Result r(PQprepare(conn_, name.constData(), text.constData(), 0, nullptr));
            if (!r.ok()) failWith(conn_, r.r, sql.left(60));
        }
        return *prepared_.insert(sql, name);
    }

    // Whether a write goes down the pipeline: only inside a transaction, whose end tells.
    bool defersWrites() const { return inWrite_; }

    Result execute(const QString& sql, int n, const char* const* values, const int* lengths, const int* formats) {
        sendChanges();
        if (pipelined()) {
            Result out;
            send(sql, n, values, lengths, formats, [&out](Result& r) { out = std::move(r); });
            sync();
            return out;
        }
        for (bool again = onlyReads(sql) && !inWrite_;; again = false) {
            try {
                ensureConnected();
                const QByteArray name = statementName(sql);
                Result r(PQexecPrepared(conn_, name.constData(), n, values, lengths, formats, 1));
                if (!r.ok()) failWith(conn_, r.r, sql.left(60));
                changed_ = std::atoll(PQcmdTuples(r.r));
                return r;
            } catch (const Error& e) {
                if (e.code() != QLatin1String(Code::Unavailable)) throw;
                broken_ = true;
                // A read alone is asked once more on a new connection: a server that restarted
                // answers the first request after it. A write whose answer was lost may have
                // committed: it is never sent again here (its caller's operation id is replayed
                // by whoever retries it).
                if (!again) throw;
            }
        }
    }

    // Queues a prepared statement; onResult (if any) gets its answer at the next sync.
    void send(const QString& sql, int n, const char* const* values, const int* lengths, const int* formats,
              pg::Pipeline::OnResult onResult = {}) {
        const QByteArray name = statementName(sql);
        pipe_.send(name, sql.left(60), n, values, lengths, formats, std::move(onResult));
    }

    void exec(const QString& sql) override { run(sql); }

    void begin(const QStringList& logs) override {
        // Writers of one change log queue on its head row: they commit one at a time, in the
        // order of their sequence numbers, and every statement after this sees what the
        // commits before it wrote. That makes them serialisable without advisory locks or
        // relying on a sequence, and a reader of the log never sees a later number first.
        // Writers of other logs go past: a document two logs' writers both write is held by
        // its row (DocumentStore::prefetch). A write of several logs takes their heads in the
        // order of their names, as every other does, so that no two wait on each other. The
        // locks go out with the transaction's first read; the heads are known from then on.
        try {
            ensureConnected();
            pipe_.command("BEGIN ISOLATION LEVEL READ COMMITTED");
            inWrite_ = true;
            heads_.clear();
            QStringList sorted = logs.isEmpty() ? QStringList{QString()} : logs;
            sorted.sort();
            sorted.removeDuplicates();
            heads_.reserve(sorted.size());
            for (const QString& log : sorted) heads_.push_back(Head{log.toUtf8()});
            for (size_t i = 0; i < heads_.size(); ++i) {
                const char* name[] = {heads_[i].log.constData()};
                // A log's first writer makes its head, numbering on from the shared log's.
                if (!knownLogs_.contains(heads_[i].log))
                    send(QStringLiteral("INSERT INTO log_heads(ent, seq, base) SELECT ?1, seq, seq FROM log_heads WHERE ent=''"
                                        " ON CONFLICT DO NOTHING"),
                         1, name, nullptr, nullptr);
                send(QStringLiteral("SELECT seq FROM log_heads WHERE ent=?1 FOR UPDATE"), 1, name, nullptr, nullptr,
                     [this, i](Result& r) {
                         if (PQntuples(r.r) < 1) throw Error(Code::Internal, QStringLiteral("The change log's head row is missing"));
                         heads_[i].seq = heads_[i].seqAtBegin = readBigEndian(PQgetvalue(r.r, 0, 0), PQgetlength(r.r, 0, 0));
                         heads_[i].known = true;
                     });
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

    void commit() override {
        sendChanges();
        QByteArray sharedWake;
        for (const Head& h : heads_) {
            if (h.seq == h.seqAtBegin) continue;
            const QByteArray seq = QByteArray::number(h.seq);
            const char* head[] = {seq.constData(), h.log.constData()};
            send(QStringLiteral("UPDATE log_heads SET seq=?1 WHERE ent=?2"), 2, head, nullptr, nullptr);
            if (h.log.isEmpty()) sharedWake = seq;
        }
        // The shared log's wake-up carries the sequence and is delivered when the commit is.
        if (!sharedWake.isEmpty()) notify(sharedWake);
        pipe_.command("COMMIT");
        // Durable (as the server is set up) before this returns: the caller reports success.
        sync();
        inWrite_ = false;
        std::vector<QByteArray> wakes;
        for (Head& h : heads_) {
            if (h.seq != h.seqAtBegin && !h.log.isEmpty()) wakes.push_back(QByteArray::number(h.seq) + ' ' + h.log);
            h.seqAtBegin = h.seq;
            knownLogs_.insert(h.log);
        }
        // A transaction that notifies holds the database's one notification lock from its commit
        // until it is durable: every notifying commit waits on the one before, whatever its
        // log. An enterprise's wake-up goes once the commit is, in a statement of its own; lost
        // to a failure in between, it loses nothing, since a reader reads the log past what it has
        // seen.
        if (!wakes.empty()) {
            try {
                for (const QByteArray& w : wakes) notify(w);
                sync();
            } catch (const Error& e) {
                qWarning("docdb: an enterprise log's wake-up went unsent: %s", qPrintable(e.message()));
            }
        }
    }

    void rollback() override {
        inWrite_ = false;
        changes_.clear();
        if (PQstatus(conn_) == CONNECTION_OK) {
            try {
                if (pipelined()) {
                    pipe_.command("ROLLBACK");
                    sync();
                }
            } catch (...) {
                // A statement before it failed: the pipeline skipped the ROLLBACK; sent below.
                qCDebug(lcPgEngine) << "the pipelined ROLLBACK failed, sent again on its own:" << dorvik::whatOf(std::current_exception());
            }
            if (PQtransactionStatus(conn_) != PQTRANS_IDLE) {
                Result r(PQexec(conn_, "ROLLBACK"));
            }
        }
        pipe_.drop();
        for (Head& h : heads_) h.seq = h.seqAtBegin;
        // A lost connection is made again by the next statement, within its back-off.
        if (PQstatus(conn_) != CONNECTION_OK) broken_ = true;
    }

    bool inTransaction() const override {
        // A lost connection holds no transaction (libpq reports its state as unknown).
        return inWrite_ || (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE);
    }
    qint64 changedRows() const override {
        // The answers of the writes sent so far; queued change-log rows stay queued, or the
        // count would be theirs rather than the caller's statement's.
        const_cast<PgEngine*>(this)->sync();
        return changed_;
    }

    void createSchema() override {
        const QString schema = settings_.schema;
        // Two servers starting at once may race on the catalogue: try again a few times.
        for (int attempt = 0;; ++attempt) {
            try {
                run(QStringLiteral("BEGIN"));
                run(QStringLiteral(
                        "CREATE SCHEMA IF NOT EXISTS \"%1\";"
                        // Text compares byte by byte, as on the devices: ids and paths sort alike.
                        "CREATE TABLE IF NOT EXISTS collections(key BIGINT GENERATED BY DEFAULT AS IDENTITY"
                        " PRIMARY KEY, path TEXT COLLATE \"C\" NOT NULL UNIQUE, grp TEXT COLLATE \"C\" NOT NULL);"
                        "CREATE INDEX IF NOT EXISTS collections_grp ON collections(grp);"
                        "CREATE TABLE IF NOT EXISTS docs(coll BIGINT NOT NULL, name TEXT COLLATE \"C\" NOT NULL,"
                        " version BIGINT NOT NULL, data BYTEA NOT NULL, PRIMARY KEY(coll, name));"
                        "CREATE TABLE IF NOT EXISTS field_index(coll BIGINT NOT NULL, field TEXT COLLATE \"C\" NOT NULL,"
                        " key BYTEA NOT NULL, name TEXT COLLATE \"C\" NOT NULL, PRIMARY KEY(coll, field, key, name));"
                        "CREATE TABLE IF NOT EXISTS element_index(coll BIGINT NOT NULL, field TEXT COLLATE \"C\" NOT NULL,"
                        " key BYTEA NOT NULL, name TEXT COLLATE \"C\" NOT NULL, PRIMARY KEY(coll, field, key, name));"
                        "CREATE TABLE IF NOT EXISTS applied_operations(op_id TEXT COLLATE \"C\" PRIMARY KEY,"
                        " applied_at BIGINT NOT NULL);"
                        "CREATE INDEX IF NOT EXISTS applied_operations_at ON applied_operations(applied_at);"
                        // One change log per name: "" the shared one, else an enterprise's.
                        "CREATE TABLE IF NOT EXISTS changes(ent TEXT COLLATE \"C\" NOT NULL DEFAULT '',"
                        " seq BIGINT NOT NULL, op_id TEXT NOT NULL, path TEXT COLLATE \"C\" NOT NULL,"
                        " kind TEXT NOT NULL, at BIGINT NOT NULL, gone BYTEA, PRIMARY KEY(ent, seq));"
                        "ALTER TABLE changes ADD COLUMN IF NOT EXISTS gone BYTEA;"
                        "CREATE TABLE IF NOT EXISTS log_heads(ent TEXT COLLATE \"C\" PRIMARY KEY, seq BIGINT NOT NULL,"
                        " base BIGINT NOT NULL);"
                        "INSERT INTO log_heads(ent, seq, base) VALUES('', 0, 0) ON CONFLICT DO NOTHING;"
                        "CREATE TABLE IF NOT EXISTS composite_indexes(id BIGINT GENERATED BY DEFAULT AS IDENTITY"
                        " PRIMARY KEY, def TEXT NOT NULL UNIQUE);"
                        "CREATE TABLE IF NOT EXISTS indexed_fields(grp TEXT COLLATE \"C\" PRIMARY KEY, fields TEXT NOT NULL);"
                        "CREATE TABLE IF NOT EXISTS composite_index(idx BIGINT NOT NULL, coll BIGINT NOT NULL,"
                        " key BYTEA NOT NULL, name TEXT COLLATE \"C\" NOT NULL, totals BYTEA,"
                        " PRIMARY KEY(idx, coll, key, name));"
                        "CREATE TABLE IF NOT EXISTS damaged(coll BIGINT NOT NULL, name TEXT COLLATE \"C\" NOT NULL,"
                        " PRIMARY KEY(coll, name));"
                        "CREATE TABLE IF NOT EXISTS store_format(name TEXT COLLATE \"C\" PRIMARY KEY,"
                        " value BIGINT NOT NULL);")
                        .arg(schema));
                const QString upgraded = upgradeChangeLog();
                run(QStringLiteral("COMMIT"));
                if (!upgraded.isEmpty()) {
                    upgraded_ = upgraded;
                    qInfo("docdb: %s", qPrintable(upgraded));
                }
                return;
            } catch (const Error&) {
                rollback();
                if (attempt >= 4) throw;
                QThread::msleep(50);
            }
        }
    }

    qint64 appendChange(const QString& log, const QString& opId, const QString& path, const QString& kind,
                        qint64 atMicros, const QByteArray& gone, qint64 laterThan) override {
        if (!inWrite_) throw Error(Code::Internal, QStringLiteral("A change-log entry outside a write"));
        const QByteArray name = log.toUtf8();
        const auto h = std::find_if(heads_.begin(), heads_.end(), [&](const Head& x) { return x.log == name; });
        if (h == heads_.end())
            throw Error(Code::Internal, QStringLiteral("A change-log entry of log '%1', which the write did not take").arg(log));
        if (!h->known) sync();
        // A document last written through another log may hold a later number than this
        // log's: its versions only grow.
        h->seq = std::max(h->seq, laterThan);
        // Nothing reads the log inside the write: its entries go in one statement, before
        // the write's next read or its commit.
        changes_.push_back(ChangeRow{name, QByteArray::number(h->seq + 1), opId.toUtf8(), path.toUtf8(), kind.toUtf8(),
                                     QByteArray::number(atMicros), "\\x" + gone.toHex()});
        return ++h->seq;
    }

    bool separateLogs() const override { return true; }

    const QString& upgraded() const { return upgraded_; }

    QStringList quickCheck(int) override { return {}; }  // the server keeps its own pages sound

    QString positionSql(const QString& haystack, const QString& needle) const override {
        return QStringLiteral("strpos(%1, %2)").arg(haystack, needle);
    }

private:
    void run(const QString& sql) {
        sendChanges();
        sync();
        if (!inWrite_ && !inSetUp_ && PQtransactionStatus(conn_) != PQTRANS_INTRANS) ensureConnected();
        Result r(PQexec(conn_, sql.toUtf8().constData()));
        if (!r.ok()) {
            if (PQstatus(conn_) != CONNECTION_OK) broken_ = true;
            failWith(conn_, r.r, sql.left(60));
        }
        changed_ = std::atoll(PQcmdTuples(r.r));
    }

    struct ChangeRow {
        QByteArray log, seq, opId, path, kind, at, gone;  // gone in bytea's text form
    };

    // A store of the form before per-enterprise logs (one log numbered by commit_head's single
    // row) gets the log column, every entry so far in the shared log, and the shared log's head
    // from the old row, inside createSchema's transaction. Old servers' commits queue on the
    // old row meanwhile and fail once it is gone: they cannot write into the new form. Returns
    // what was done, empty when nothing was to do.
    QString upgradeChangeLog() {
        const QByteArray schema = settings_.schema.toUtf8();
        Result has(PQexec(conn_, "SELECT 1 FROM information_schema.columns WHERE table_schema='" + schema +
                                     "' AND table_name='changes' AND column_name='ent'"));
        if (!has.ok()) failWith(conn_, has.r, QStringLiteral("the change log's form"));
        if (PQntuples(has.r) > 0) return {};
        run(QStringLiteral("LOCK TABLE commit_head, changes IN ACCESS EXCLUSIVE MODE;"
                           "ALTER TABLE changes ADD COLUMN ent TEXT COLLATE \"C\" NOT NULL DEFAULT '';"
                           "ALTER TABLE changes DROP CONSTRAINT changes_pkey, ADD PRIMARY KEY(ent, seq);"
                           "UPDATE log_heads SET seq=(SELECT seq FROM commit_head WHERE id=1), base=0 WHERE ent='';"
                           "DROP TABLE commit_head;"));
        Result n(PQexec(conn_, "SELECT (SELECT count(*) FROM changes), (SELECT seq FROM log_heads WHERE ent='')"));
        if (!n.ok()) failWith(conn_, n.r, QStringLiteral("the change log's form"));
        return QStringLiteral("the change log of schema %1 is now kept per enterprise: its %2 entries so far are the "
                              "shared log's, which goes on from %3")
            .arg(settings_.schema, QString::fromUtf8(PQgetvalue(n.r, 0, 0)), QString::fromUtf8(PQgetvalue(n.r, 0, 1)));
    }

    // The wake-up (a sequence, then past a space the log when not the shared one), queued.
    void notify(const QByteArray& payload) {
        const QByteArray channel = channel_.toUtf8();
        const char* values[] = {channel.constData(), payload.constData()};
        send(QStringLiteral("SELECT pg_notify(?1, ?2)"), 2, values, nullptr, nullptr);
    }

    // The change-log entries appended since the last read, many rows per statement.
    void sendChanges() {
        if (changes_.empty()) return;
        std::vector<ChangeRow> rows;
        rows.swap(changes_);
        constexpr size_t kChunk = 64;
        for (size_t at = 0; at < rows.size(); at += kChunk) {
            const size_t n = std::min(kChunk, rows.size() - at);
            if (changesSql_.size() <= n) changesSql_.resize(n + 1);
            QString& sql = changesSql_[n];
            if (sql.isEmpty()) {
                sql = QStringLiteral("INSERT INTO changes(ent, seq, op_id, path, kind, at, gone) VALUES");
                for (size_t i = 0; i < n; ++i) {
                    const int p = int(7 * i);
                    if (i) sql += QLatin1Char(',');
                    sql += QStringLiteral("(?%1, ?%2, ?%3, ?%4, ?%5, ?%6, ?%7)")
                               .arg(p + 1).arg(p + 2).arg(p + 3).arg(p + 4).arg(p + 5).arg(p + 6).arg(p + 7);
                }
            }
            std::vector<const char*> values;
            values.reserve(7 * n);
            for (size_t i = 0; i < n; ++i) {
                const ChangeRow& r = rows[at + i];
                for (const QByteArray* v : {&r.log, &r.seq, &r.opId, &r.path, &r.kind, &r.at, &r.gone}) values.push_back(v->constData());
            }
            send(sql, int(values.size()), values.data(), nullptr, nullptr);
        }
    }

    bool pipelined() const { return pipe_.active(); }

    void sync() {
        const qint64 n = pipe_.sync();
        if (n >= 0) changed_ = n;
    }

    // Outside a transaction, a lost connection is made again (its prepared statements are
    // gone with the old one); while the server stays away, attempts are spaced by a doubling
    // wait up to a cap, and statements in between fail "unavailable" at once.
    void ensureConnected() {
        if (!broken_ && PQstatus(conn_) == CONNECTION_OK) return;
        const auto now = std::chrono::steady_clock::now();
        if (now < nextAttempt_)
            throw Error(Code::Unavailable, QStringLiteral("The shared database is unreachable; trying again shortly"));
        pipe_.drop();
        prepared_.clear();
        PQreset(conn_);
        bool ok = PQstatus(conn_) == CONNECTION_OK;
        if (ok) {
            try {
                setUpSession();
            } catch (const Error&) {
                ok = false;
            }
        }
        if (!ok) {
            reconnectWait_ = reconnectWait_.count() == 0 ? kFirstReconnectWait
                                                         : std::min(2 * reconnectWait_, kLongestReconnectWait);
            nextAttempt_ = now + reconnectWait_;
            broken_ = true;
            throw Error(Code::Unavailable, QStringLiteral("Cannot connect to the shared database again: %1")
                                               .arg(QString::fromUtf8(PQerrorMessage(conn_)).trimmed()));
        }
        broken_ = false;
        reconnectWait_ = std::chrono::milliseconds(0);
        qInfo("docdb: connected to the shared database again");
    }

    // What every session of the store starts with, the first and each one after a reconnection.
    void setUpSession() {
        inSetUp_ = true;
        try {
            run(QStringLiteral("SET client_min_messages TO warning"));
            run(QStringLiteral("SET search_path TO \"%1\"").arg(settings_.schema));
            run(QStringLiteral("SET statement_timeout TO %1").arg(std::max(0, settings_.statementTimeoutMs)));
        } catch (...) {
            inSetUp_ = false;
            throw;
        }
        inSetUp_ = false;
    }

    PgSettings settings_;
    QString channel_;
    QString name_;
    PGconn* conn_ = nullptr;
    QHash<QString, QByteArray> prepared_;
    qint64 statements_ = 0;  // names handed out on this connection
    pg::Pipeline pipe_{conn_};
    std::vector<ChangeRow> changes_;
    std::vector<QString> changesSql_;  // by number of rows
    bool inWrite_ = false;   // between begin() and its commit or rollback
    bool broken_ = false;    // the connection failed: made again before the next statement
    bool inSetUp_ = false;
    std::chrono::milliseconds reconnectWait_{0};
    std::chrono::steady_clock::time_point nextAttempt_;
    // The heads of the logs the write took, in the order of their names.
    struct Head {
        QByteArray log;
        qint64 seq = 0;
        qint64 seqAtBegin = 0;
        bool known = false;  // its row's answer has come
    };
    std::vector<Head> heads_;
    QSet<QByteArray> knownLogs_;  // logs whose head row this connection has seen committed
    QString upgraded_;
    qint64 changed_ = 0;
};

bool PgStmt::step() {
    if (!sent_) {
        std::vector<const char*> values(params_.size());
        std::vector<int> lengths(params_.size()), formats(params_.size());
        static const char empty = 0;
        for (size_t i = 0; i < params_.size(); ++i) {
            values[i] = params_[i].bytes.isNull() ? &empty : params_[i].bytes.constData();
            lengths[i] = int(params_[i].bytes.size());
            formats[i] = params_[i].binary ? 1 : 0;
        }
        sent_ = true;
        row_ = -1;
        if (onlyWrites_ && engine_->defersWrites() && !mayBeTooLongToIndex()) {
            engine_->send(sql_, int(params_.size()), values.data(), lengths.data(), formats.data());
            return false;
        }
        res_ = engine_->execute(sql_, int(params_.size()), values.data(), lengths.data(), formats.data());
    }
    if (!res_.r || PQresultStatus(res_.r) != PGRES_TUPLES_OK) return false;
    return ++row_ < PQntuples(res_.r);
}

}  // namespace

std::unique_ptr<SqlEngine> openPostgresEngine(const PgSettings& settings) {
    if (!validSchema(settings.schema))
        throw Error(Code::InvalidArgument,
                    QStringLiteral("The shared database's schema must be a lower-case identifier, not '%1'").arg(settings.schema));
    return std::make_unique<PgEngine>(settings);
}

QString upgradeSharedStore(const PgSettings& settings) {
    auto engine = openPostgresEngine(settings);
    engine->createSchema();
    return static_cast<PgEngine&>(*engine).upgraded();
}

}  // namespace docdb::store
