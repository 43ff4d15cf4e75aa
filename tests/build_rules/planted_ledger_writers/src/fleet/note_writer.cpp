// A truck's note is of no ledger kind: written on its own, it is not listed.
#include "fleet/fleet_keys.h"

void note(WriteGuardService& guard, docdb::Database db, docdb::Map note) {
    guardedSet(guard, db.collection(FleetKeys::notesCollection).doc(), note);
}
