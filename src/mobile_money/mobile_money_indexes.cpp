/*
 * Builds the index table for the payments and payouts collections, each by shop and then by
 * descending creation time.
 */
#include "mobile_money/mobile_money_indexes.h"

#include "mobile_money/boutique_djomy_keys.h"

namespace {

using Mode = docdb::CompositeIndex::Mode;
namespace K = BoutiqueDjomyKeys;

}  // namespace

const docdb::IndexTable& mobileMoneyIndexes() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const docdb::IndexTable table{
        {},
        {
            // A shop's payments and its payouts, newest first.
            {K::paiements, {{K::boutiqueId, Mode::Ascending}, {K::createdAt, Mode::Descending}}},
            {K::decaissements, {{K::boutiqueId, Mode::Ascending}, {K::createdAt, Mode::Descending}}},
        },
    };
    return table;
}
