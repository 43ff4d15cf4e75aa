#include "meta/meta_module.h"

#include "meta/meta_oauth_session_keys.h"

Module metaModule() {
    using S = CollectionAccess::Scope;
    // The user who started a login follows its session; no device writes it.
    CollectionAccess sessions{.path = MetaOAuthSessionKeys::collection, .scope = S::Owner, .field = MetaOAuthSessionKeys::uid};
    sessions.readOnly = true;
    return Module{
        .name = QStringLiteral("meta"),
        .indexes = {},
        .collections =
            {
                {.access = sessions},
                // The login's user token waits here for the page choice, out of every device's reach.
                {.access = {.path = MetaUserTokenKeys::collection, .scope = S::ServerOnly}},
            },
        .storage = {},
    };
}
