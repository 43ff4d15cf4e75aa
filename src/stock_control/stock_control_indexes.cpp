#include "stock_control/stock_control_indexes.h"

#include "orders/retour_defectueux_keys.h"

const docdb::IndexTable& stockControlIndexes() {
    namespace RDK = RetourDefectueuxKeys;
    using Mode = docdb::CompositeIndex::Mode;
    static const docdb::IndexTable table{
        {
            // The returns of one order, and the report's.
            {RDK::collection, {RDK::commandeId, RDK::entrepriseId, RDK::boutiqueId, RDK::date}},
        },
        {
            // A shop's returns of a period, newest first.
            {RDK::collection,
             {{RDK::entrepriseId, Mode::Ascending}, {RDK::boutiqueId, Mode::Ascending}, {RDK::date, Mode::Descending}}},
        },
    };
    return table;
}
