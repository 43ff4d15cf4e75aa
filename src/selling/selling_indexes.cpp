#include "selling/selling_indexes.h"

#include "restaurant/reservation_keys.h"
#include "restaurant/table_section_keys.h"

namespace {

using Mode = docdb::CompositeIndex::Mode;

}  // namespace

const docdb::IndexTable& sellingIndexes() {
    static const docdb::IndexTable table{
        {},
        {
            // A shop's bookings from a time on, earliest first: the reservations screen's list.
            {ReservationKeys::collection,
             {{ReservationKeys::boutiqueId, Mode::Ascending}, {ReservationKeys::dateHeure, Mode::Ascending}}},
            // A shop's bookings of one status in a day: the tables booked around now.
            {ReservationKeys::collection,
             {{ReservationKeys::boutiqueId, Mode::Ascending}, {ReservationKeys::status, Mode::Ascending},
              {ReservationKeys::dateHeure, Mode::Ascending}}},
            // An area's tables by name.
            {TableSectionKeys::collection,
             {{TableSectionKeys::sectionId, Mode::Ascending}, {TableSectionKeys::nom, Mode::Ascending}}},
        },
    };
    return table;
}
