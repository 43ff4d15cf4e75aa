#include "customer_display/customer_display_module.h"

#include "customer_display/customer_display_remote_keys.h"
#include "foundation/collections.h"
#include "module/writer_groups.h"

Module customerDisplayModule() {
    using S = CollectionAccess::Scope;
    const Writers none = Writers::noDevice();
    const auto& shows = WriterGroups::showsCustomerDisplay();
    // Each till publishes its session, code and screen, under their shop; the back end alone
    // revokes and removes them. A display reads them through the back end only, with a token
    // the back end alone keeps.
    return Module{
        .name = QStringLiteral("customer_display"),
        .indexes = {},
        .collections =
            {
                {.access = {.path = Collections::customerDisplaySessions, .scope = S::Boutique,
                            .field = CustomerDisplaySessionKeys::boutiqueId},
                 .rights = WriteRights{shows, shows, none, {}}},
                {.access = {.path = Collections::customerDisplayCodes, .scope = S::Boutique,
                            .field = CustomerDisplayCodeKeys::boutiqueId},
                 .rights = WriteRights{shows, shows, none, {}}},
                {.access = {.path = Collections::customerDisplayTokens, .scope = S::ServerOnly}},
            },
        .storage = {},
    };
}
