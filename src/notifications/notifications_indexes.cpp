#include "notifications/notifications_indexes.h"

namespace {

using Mode = docdb::CompositeIndex::Mode;

}  // namespace

const docdb::IndexTable& notificationsIndexes() {
    static const docdb::IndexTable table{
        {},
        {
            // A shop's notifications, newest first.
            {QStringLiteral("boutique_notifications"),
             {{QStringLiteral("boutique_id"), Mode::Ascending}, {QStringLiteral("created_at"), Mode::Descending}}},
        },
    };
    return table;
}
