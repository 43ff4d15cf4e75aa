#include "trucks/trucks_module.h"

#include "trucks/camion_keys.h"
#include "trucks/camion_operation_keys.h"
#include "trucks/camion_settings_keys.h"
#include "trucks/trucks_indexes.h"

Module trucksModule() {
    using A = UserAction;
    using S = CollectionAccess::Scope;
    return Module{
        .name = QStringLiteral("trucks"),
        .indexes = trucksIndexes(),
        .collections =
            {
                {.access = {.path = CamionKeys::collection, .scope = S::Boutique, .field = CamionKeys::boutiqueId},
                 .rights = WriteRights{{A::ajouterModifierCamions}, {A::ajouterModifierCamions}, {A::supprimerCamions}, {}}},
                // Recorded with the right of its kind, which its "type" tells, and never changed or
                // removed: a rule of the back end's own.
                {.access = {.path = CamionOperationKeys::collection, .scope = S::Boutique, .field = CamionOperationKeys::boutiqueId},
                 .ownRule = true,
                 .ledger = LedgerKind::truckOperation},
                // One document per shop under the shop's id: scoped by that id, so no other
                // enterprise can take a shop's settings before its first category.
                {.access = {.path = CamionSettingsKeys::collection,
                            .scope = S::BoutiqueDocument,
                            .shopFields = {CamionSettingsKeys::boutiqueId}},
                 .rights = WriteRights{{A::gererCamionDepenses, A::gererCamionRecettes},
                                       {A::gererCamionDepenses, A::gererCamionRecettes},
                                       Writers::noDevice(),
                                       {}}},
            },
        .storage = {},
    };
}
