#include "selling/selling_indexes.h"

namespace {

using Mode = docdb::CompositeIndex::Mode;

}  // namespace

const docdb::IndexTable& sellingIndexes() {
    static const docdb::IndexTable table{
        {},
        {
            // A shop's reservations of a day, earliest first: the tables booked around now.
            {QStringLiteral("reservations"),
             {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("date_heure"), Mode::Ascending}}},
        },
    };
    return table;
}
