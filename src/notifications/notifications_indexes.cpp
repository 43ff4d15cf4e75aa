/*
 * Declares the one composite index that serves a shop's notifications by descending creation time,
 * in a table built on the first call and shared afterwards.
 */
#include "notifications/notifications_indexes.h"

#include "notifications/notification_keys.h"

namespace {

using Mode = docdb::CompositeIndex::Mode;

}  // namespace

const docdb::IndexTable& notificationsIndexes() {
    static const docdb::IndexTable table{
        {},
        {
            // A shop's notifications, newest first.
            {NotificationKeys::collection,
             {{NotificationKeys::boutiqueId, Mode::Ascending}, {NotificationKeys::createdAt, Mode::Descending}}},
        },
    };
    return table;
}
