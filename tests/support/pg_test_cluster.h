#pragma once

#include "docdb/pg_engine.h"

#include <QString>

#include <optional>

// A throwaway PostgreSQL server for the tests. When DORVIK_TEST_PG holds a connection string
// (scripts/test starts one cluster for the whole run) it is used; otherwise the first call
// makes a cluster in a temporary folder (initdb as an unprivileged user, a unix socket in that
// folder and no TCP port) and stops it when the process ends.
namespace testpg {

// Whether a server can be had: DORVIK_TEST_PG is set or initdb and pg_ctl are installed.
bool available();
// Why not, for the skip message.
QString unavailableReason();

// The connection string; throws std::runtime_error when the cluster cannot be started.
QString conninfo();

// Settings of a fresh schema nobody else uses (several test processes share one cluster).
docdb::store::PgSettings freshSchema();

}  // namespace testpg
