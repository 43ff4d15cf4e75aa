#pragma once

#include "docdb/types.h"

#include <QStringList>

#include <chrono>
#include <vector>

namespace docdb::store {
class DocumentStore;
}

// Upkeep of the database file: its integrity check, pruning of the change log and of the
// replay guard's operation ids, and reading the change log for a catch-up.
namespace docdb::upkeep {

struct IntegrityReport {
    bool checked = false;  // false until a check has run in this process
    bool ok = true;
    QStringList problems;  // SQLite's own lines, at most a few
};

// SQLite's quick check (page structure, not index contents), which takes seconds on a large
// file: every open runs it on a thread of its own (IntegrityCheck); this one runs on demand.
IntegrityReport quickCheck(store::DocumentStore& db);
// The problems a check reports at most.
constexpr int kMaxProblems = 20;

// How long what a later reader may still ask for is kept.
struct Retention {
    // A commit replayed with an operation id applied within this window is acknowledged
    // without being applied again; past it the id is forgotten. A device's retries and an
    // offline queue's late delivery must fall well within it.
    std::chrono::seconds replayGuardWindow = std::chrono::hours(24 * 30);
    // Change-log entries younger than this stay readable by a catch-up (readChanges); an
    // older position fails "out-of-range" and the reader reads its collections again.
    std::chrono::seconds changeLogWindow = std::chrono::hours(24 * 7);
    // Entries one pruning deletes at most, so that the commit that runs it never pays for a
    // long absence at once; the rest goes with the next ones.
    int changesPerPrune = 5000;
};

struct PruneResult {
    qint64 operationIds = 0;
    qint64 changes = 0;
    // Old entries are left because the pass reached changesPerPrune.
    bool more = false;
};

// Deletes operation ids and change-log entries older than the retention allows, in one
// transaction. The log is cut from its oldest end up to the first entry young enough, so that
// it stays one run of sequences and the cut costs what it deletes, not the log's length. The newest change-log entry always stays: its sequence is the last document
// version handed out, and versions must never be handed out twice.
PruneResult prune(store::DocumentStore& db, const Retention& retention, const Timestamp& now);

// Entries after query.afterSequence, oldest first; throws "out-of-range" when entries the
// reader has not seen were pruned.
ChangeLogPage readChanges(store::DocumentStore& db, const ChangeLogQuery& query);

}  // namespace docdb::upkeep
