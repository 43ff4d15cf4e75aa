#include "cash/cash_indexes.h"

namespace {

using Mode = docdb::CompositeIndex::Mode;

}  // namespace

const docdb::IndexTable& cashIndexes() {
    static const docdb::IndexTable table{
        {
            {QStringLiteral("caisses"),
             {QStringLiteral("boutique.id"), QStringLiteral("utilisateur.id"),
              QStringLiteral("date_only"), QStringLiteral("closedAt")}},
            // A session's transactions, each its own document (caisses/{id}/transactions), read
            // in the order they were written.
            {QStringLiteral("transactions"), {QStringLiteral("created_at")}},
        },
        {
            // A cashier's sessions in a shop by day: opening, the watch, a cashier's totals.
            {QStringLiteral("caisses"),
             {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("utilisateur.id"), Mode::Ascending},
              {QStringLiteral("date_only"), Mode::Ascending}}},
            // A shop's sessions by day: a day's session, the totals and the history, newest first.
            {QStringLiteral("caisses"),
             {{QStringLiteral("boutique.id"), Mode::Ascending}, {QStringLiteral("date_only"), Mode::Descending}}},
        },
    };
    return table;
}
