// A caller's entries beside a writer's own: the first and the last say a kind their collections
// are not declared of, the check must name both, not the second.
#include "fleet/fleet_keys.h"

LedgerEntries runEntries(docdb::Database db, QString id) {
    namespace F = FleetKeys;
    return {LedgerEntry::update(LedgerKind::rent, db.collection(F::collection).doc(id), {}),
            LedgerEntry::set(LedgerKind::truckOperation, db.collection(FleetKeys::collection).doc(id), {}),
            LedgerEntry::remove(LedgerKind::order, db.collection(FleetKeys::notesCollection).doc(id))};
}
