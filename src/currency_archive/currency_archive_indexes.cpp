#include "currency_archive/currency_archive_indexes.h"

#include "cash/currency_archive_keys.h"

const docdb::IndexTable& currencyArchiveIndexes() {
    namespace K = CurrencyArchiveKeys;
    using Mode = docdb::CompositeIndex::Mode;
    static const docdb::IndexTable table{
        {
            // The rows are read whole under their archive: undeclared, every field of the
            // snapshot each row carries gets index rows (31 for an order's row). Their ids are
            // kept for a lookup of one customer's rows.
            {K::ventesCredit, {K::commandeId, K::client + QStringLiteral(".id")}},
            {K::clientsCredit, {K::clientId}},
        },
        {
            // A shop's archives, newest first: the hub and the inherited rows.
            {K::collection, {{K::boutiqueId, Mode::Ascending}, {K::createdAt, Mode::Descending}}},
        },
    };
    return table;
}
