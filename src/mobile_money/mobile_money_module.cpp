#include "mobile_money/mobile_money_module.h"

#include "foundation/collections.h"
#include "mobile_money/boutique_djomy_keys.h"
#include "mobile_money/mobile_money_indexes.h"

Module mobileMoneyModule() {
    using S = CollectionAccess::Scope;
    // Written by the back end as the provider answers it.
    CollectionAccess payments{.path = BoutiqueDjomyKeys::paiements, .scope = S::Boutique, .field = BoutiqueDjomyKeys::boutiqueId};
    payments.readOnly = true;
    // The back end's, read by those who run the shop's settings.
    CollectionAccess payouts{.path = BoutiqueDjomyKeys::decaissements, .scope = S::Boutique, .field = BoutiqueDjomyKeys::boutiqueId};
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
                {.access = {.path = BoutiqueDjomyKeys::verrous, .scope = S::ServerOnly}},
            },
        .storage = {},
    };
}
