#include "session/session_indexes.h"

#include "foundation/record_fields.h"
#include "session/utilisateur_keys.h"

namespace {

using Mode = docdb::CompositeIndex::Mode;
namespace UK = UtilisateurKeys;

}  // namespace

const docdb::IndexTable& sessionIndexes() {
    static const docdb::IndexTable table{
        {
            // A shop's users, and its waiters; the shared server holds every query to the
            // caller's enterprise.
            {UK::collection, {UK::boutiqueId, UK::role, records::entrepriseIdPath}},
        },
        {
            // A shop's users by search term.
            {UK::collection, {{UK::boutiqueId, Mode::Ascending}, {UK::searchTerme, Mode::ArrayContains}}},
        },
    };
    return table;
}
