// A truck's run written beside the ledger by a single guarded write, through a keys alias of an
// alias, and a run fixed in a batch of a list: the check must name both, not the run written
// through a LedgerBatch.
#include "fleet/fleet_keys.h"

namespace RunK = FleetKeys;
namespace R = RunK;

void recordBeside(WriteGuardService& guard, docdb::Database db, docdb::Map run) {
    guardedSet(guard, db.collection(R::collection).doc(), run);
}

void fixBeside(std::vector<docdb::WriteBatch>& batches, docdb::Database db, QString id, docdb::Map fix) {
    batches.back().update(db.collection(R::collection).doc(id), fix);
}

void recordThrough(LedgerBatch& ledger, docdb::Database db, docdb::Map run) {
    ledger.set(db.collection(R::collection).doc(), run);
}
