#pragma once

#include "docdb/sql_engine.h"

#include <QString>

#include <memory>
#include <vector>

namespace docdb::store {

// Where the shared server keeps its documents: a libpq connection string (host, port,
// dbname, user; the password comes from it or from PGPASSWORD / a pgpass file, and is never
// logged) and the schema the tables live in, so that several stores can share one database.
struct PgSettings {
    QString conninfo;
    QString schema = QStringLiteral("dorvik");
    // Every statement of the store's connection is cancelled past this many milliseconds
    // (failing "deadline-exceeded", its transaction rolled back); 0: no limit.
    int statementTimeoutMs = 0;
};

// Throws Error("invalid-argument") for a schema name that is not a plain lower-case
// identifier, Error("unavailable") when the server cannot be reached.
std::unique_ptr<SqlEngine> openPostgresEngine(const PgSettings& settings);

// Brings a store of an earlier form up to this one (every open does it too): returns what was
// done, empty when the store was of this form already. Throws as openPostgresEngine.
QString upgradeSharedStore(const PgSettings& settings);

// The wake-up of a change feed: a connection of its own that listens to the store's channel.
// Every committed write transaction notifies it with its last sequence (and its log, when not
// the shared one) only; the reader then reads the change log after the last sequence it has
// seen, so a lost wake-up loses nothing.
class PgWakeups {
public:
    explicit PgWakeups(const PgSettings& settings);
    ~PgWakeups();
    PgWakeups(const PgWakeups&) = delete;
    PgWakeups& operator=(const PgWakeups&) = delete;

    int socket() const;  // to watch for reading; -1 when the connection is lost
    // One commit's wake-up: its last sequence (the largest number when it named none), the
    // session that committed it (SqlEngine::sessionId) and its change log ("" the shared one).
    struct Wakeup {
        qint64 sequence = 0;
        int sender = 0;
        QString log;
    };
    // Reads what arrived, in commit order. Throws "unavailable" when the connection was lost
    // (reconnect() brings it back).
    std::vector<Wakeup> takeWakeups();
    void reconnect();

private:
    void connect();
    PgSettings settings_;
    struct Conn;
    std::unique_ptr<Conn> conn_;
};

// The channel a store's commits notify (one per schema).
QString wakeupChannel(const QString& schema);

}  // namespace docdb::store
