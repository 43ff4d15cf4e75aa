#include "stock_control/stock_control_module.h"

#include "foundation/collections.h"
#include "orders/retour_defectueux_keys.h"
#include "stock_control/stock_control_indexes.h"

Module stockControlModule() {
    using A = UserAction;
    using S = CollectionAccess::Scope;
    return Module{
        .name = QStringLiteral("stock_control"),
        .indexes = stockControlIndexes(),
        .collections =
            {
                // A return is written once with its effects and never changed or removed by a device.
                {.access = {.path = Collections::retoursDefectueux, .scope = S::Boutique, .field = RetourDefectueuxKeys::boutiqueId},
                 .rights = WriteRights{{A::creerRetourDefectueux}, Writers::noDevice(), Writers::noDevice(), {}}},
            },
        .storage = {},
    };
}
