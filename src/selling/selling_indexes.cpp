#include "selling/selling_indexes.h"

#include "selling/reservation_keys.h"

namespace {

using Mode = docdb::CompositeIndex::Mode;

}  // namespace

const docdb::IndexTable& sellingIndexes() {
    static const docdb::IndexTable table{
        {},
        {
            // A shop's reservations of a day, earliest first: the tables booked around now.
            {ReservationKeys::collection,
             {{ReservationKeys::boutiqueId, Mode::Ascending}, {ReservationKeys::dateHeure, Mode::Ascending}}},
        },
    };
    return table;
}
