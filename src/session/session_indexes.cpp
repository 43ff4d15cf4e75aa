#include "session/session_indexes.h"

namespace {

using Mode = docdb::CompositeIndex::Mode;

}  // namespace

const docdb::IndexTable& sessionIndexes() {
    static const docdb::IndexTable table{
        {
            // A shop's users, and its waiters; the shared server holds every query to the
            // caller's enterprise.
            {QStringLiteral("utilisateurs"),
             {QStringLiteral("boutique.id"), QStringLiteral("role"), QStringLiteral("entreprise.id")}},
        },
        {
            // A shop's users by search term.
            {QStringLiteral("utilisateurs"),
             {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("search_terme"), Mode::ArrayContains}}},
        },
    };
    return table;
}
