#include "trucks/trucks_indexes.h"

#include "trucks/camion_keys.h"
#include "trucks/camion_operation_keys.h"

namespace {
using TruckIndexMode = docdb::CompositeIndex::Mode;
namespace TIK = CamionKeys;
namespace TIOK = CamionOperationKeys;
}  // namespace

const docdb::IndexTable& trucksIndexes() {
    static const docdb::IndexTable table{
        {},
        {
            // The list by plate, of one status by plate, and its search.
            {TIK::collection, {{TIK::boutiqueId, TruckIndexMode::Ascending}, {TIK::immatriculation, TruckIndexMode::Ascending}}},
            {TIK::collection,
             {{TIK::boutiqueId, TruckIndexMode::Ascending}, {TIK::statut, TruckIndexMode::Ascending}, {TIK::immatriculation, TruckIndexMode::Ascending}}},
            {TIK::collection, {{TIK::boutiqueId, TruckIndexMode::Ascending}, {TIK::searchTerme, TruckIndexMode::ArrayContains}}},
            // A truck's operations newest first, which its balance sums too.
            {TIOK::collection,
             {{TIOK::boutiqueId, TruckIndexMode::Ascending}, {TIOK::camionId, TruckIndexMode::Ascending}, {TIOK::date, TruckIndexMode::Descending}}},
        },
    };
    return table;
}
