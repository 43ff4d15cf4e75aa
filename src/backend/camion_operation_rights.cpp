#include "backend/access_rights.h"

#include "trucks/camion_operation_keys.h"
#include "trucks/camion_operation_type.h"
#include "trucks/truck_rights.h"

namespace backend::access {

// The same right the truck service asks: an income with gererCamionRecettes, anything else (as
// the ledger reads it) with gererCamionDepenses. An operation is the ledger's record of money
// that moved: once written it stays, so the totals every till sums agree.
void checkCamionOperation(const Rights& rights, const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after) {
    if (before) {
        if (after && *before == *after) return;  // a replayed write of the same operation
        denied(QStringLiteral("Truck operations are never changed or deleted"));
    }
    if (!after) return;
    const CamionOperationType type = CamionOperationTypes::fromFirestore(after->value(CamionOperationKeys::type));
    if (!rights.may(TruckRights::rightToRecord(type)))
        denied(QStringLiteral("Your role does not allow recording this truck operation"));
}

}  // namespace backend::access
