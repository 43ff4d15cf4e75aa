#pragma once

#include "fixtures.h"

#include <QString>

typedef struct pg_conn PGconn;

namespace bench {

// The sale written by hand over libpq, as the relational equivalent of the documents: the
// order row with a column per field, its lines, the stock decrements and the cash session's
// list, in one transaction of prepared statements. Its own schema of the given database.
class RawPostgres {
public:
    RawPostgres(const QString& conninfo, const QString& schema);
    ~RawPostgres();

    void insertProducts(const std::vector<Produit>& products);
    void commitSale(const docdb::Map& order, const std::vector<QString>& productIds, const QString& sessionId);

private:
    void exec(const QByteArray& sql);
    void run(const char* name, const std::vector<QByteArray>& params);
    void prepare(const char* name, const QByteArray& sql, int params);

    PGconn* conn_ = nullptr;
};

// The connection string of the benchmark's PostgreSQL (DORVIK_BENCH_PG, else DORVIK_TEST_PG
// as scripts/test_postgres exports it); empty when none is given.
QString benchPgConninfo();

}  // namespace bench
