#include "currency_archive/currency_archive_indexes.h"

#include "cash/currency_archive_keys.h"

const docdb::IndexTable& currencyArchiveIndexes() {
    namespace K = CurrencyArchiveKeys;
    using Mode = docdb::CompositeIndex::Mode;
    static const docdb::IndexTable table{
        {},
        {
            // A shop's archives, newest first: the hub and the inherited rows.
            {K::collection, {{K::boutiqueId, Mode::Ascending}, {K::createdAt, Mode::Descending}}},
        },
    };
    return table;
}
