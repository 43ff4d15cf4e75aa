#include "mobile_money/mobile_money_module.h"

#include "foundation/collections.h"
#include "mobile_money/mobile_money_indexes.h"

Module mobileMoneyModule() {
    using S = CollectionAccess::Scope;
    // Written by the back end as the provider answers it.
    CollectionAccess payments{.path = Collections::paiementsDjomy, .scope = S::Boutique, .field = QStringLiteral("boutique_id")};
    payments.readOnly = true;
    // The back end's, read by those who run the shop's settings.
    CollectionAccess payouts{.path = QStringLiteral("decaissements_djomy"), .scope = S::Boutique, .field = QStringLiteral("boutique_id")};
    payouts.readOnly = true;
    payouts.readRights = {UserAction::configurerLesParametres};
    return Module{
        .name = QStringLiteral("mobile_money"),
        .indexes = mobileMoneyIndexes(),
        .collections =
            {
                {.access = payments},
                {.access = payouts},
                // Each shop's payout lock: taken by the back end's payout requests one at a time.
                {.access = {.path = QStringLiteral("verrous_decaissements_djomy"), .scope = S::ServerOnly}},
            },
        .storage = {},
    };
}
