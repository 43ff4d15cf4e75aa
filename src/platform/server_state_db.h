#pragma once

#include "docdb/pg_engine.h"
#include "docdb/sql_engine.h"
#include "docdb/types.h"

#include <QString>

#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace platform {

// What the servers of one deployment must all see besides the documents: accounts and their
// sessions, the id-token keys, verification codes and the counts of the rate limits. Tables
// of the shared store's database (in its schema, named "server_..."), over a connection of
// their own, so that any server behind a load balancer answers as any other.
class ServerStateDb {
public:
    // Makes the tables when missing. Throws the store's Error when the database can't be reached.
    explicit ServerStateDb(const docdb::store::PgSettings& settings);
    ~ServerStateDb();
    ServerStateDb(const ServerStateDb&) = delete;
    ServerStateDb& operator=(const ServerStateDb&) = delete;

    // work(engine) with the connection held: request threads and the main one take turns.
    template <typename F>
    auto with(F&& work) {
        std::lock_guard lock(mutex_);
        return std::forward<F>(work)(*engine_);
    }
    // The same inside one transaction, rolled back when work throws.
    template <typename F>
    auto inTransaction(F&& work) {
        std::lock_guard lock(mutex_);
        engine_->exec(QStringLiteral("BEGIN"));
        try {
            if constexpr (std::is_void_v<decltype(std::forward<F>(work)(*engine_))>) {
                std::forward<F>(work)(*engine_);
                engine_->exec(QStringLiteral("COMMIT"));
            } else {
                auto out = std::forward<F>(work)(*engine_);
                engine_->exec(QStringLiteral("COMMIT"));
                return out;
            }
        } catch (...) {
            engine_->rollback();
            throw;
        }
    }

    // Whether an import of a server's old files (by name) was done already; marks it done
    // when not, in the caller's transaction.
    static bool firstImport(docdb::store::SqlEngine& engine, const QString& what, qint64 nowMs);

private:
    std::mutex mutex_;
    std::unique_ptr<docdb::store::SqlEngine> engine_;
};

}  // namespace platform
