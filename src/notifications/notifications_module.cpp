#include "notifications/notifications_module.h"

#include "foundation/collections.h"
#include "notifications/fcm_token_keys.h"
#include "notifications/notification_keys.h"
#include "notifications/notifications_indexes.h"

Module notificationsModule() {
    using S = CollectionAccess::Scope;
    const Writers none = Writers::noDevice();
    return Module{
        .name = QStringLiteral("notifications"),
        .indexes = notificationsIndexes(),
        .collections =
            {
                // Written by the back end; each user marks those he read.
                {.access = {.path = Collections::boutiqueNotifications, .scope = S::Boutique, .field = NotificationKeys::boutiqueId},
                 .rights = WriteRights{none, none, none, {{{NotificationKeys::readUserIds}, {}}}}},
                // Each signed-in device registers and forgets its own push token, in a shop of
                // its enterprise; no other user reads, moves or removes it.
                {.access = {.path = Collections::boutiqueFcmTokens,
                            .scope = S::Owner,
                            .field = FcmTokenKeys::userId,
                            .shopFields = {FcmTokenKeys::boutiqueId}},
                 .rights = WriteRights{{}, {}, {}, {}}},
            },
        .storage = {},
    };
}
