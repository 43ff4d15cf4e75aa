/*
 * Describes two publicly readable collections, enterprise pages and custom domain mappings, each
 * limited to a fixed set of published fields. The lists of allowed actions start from the shared
 * writer groups, are widened on local copies and are then placed in each collection's write
 * rights. The module declares no storage.
 */
#include "storefront/storefront_module.h"

#include "foundation/collections.h"
#include "module/writer_groups.h"
#include "session/domaine_vitrine_keys.h"
#include "storefront/entreprise_public_keys.h"
#include "storefront/storefront_indexes.h"

#include <algorithm>

Module storefrontModule() {
    using A = UserAction;
    using S = CollectionAccess::Scope;
    namespace W = WriterGroups;
    // The enterprise's public page is republished with the enterprise's settings.
    Writers editsEnterprisePage = W::editsEntreprise();
    editsEnterprisePage.actions.push_back(A::gererSiteVitrine);
    // Copied once the site action is in the list, so the third right admits everyone the first two
    // admit, plus those who may delete enterprises. Copying earlier would drop the site action
    // from it.
    Writers removesEnterprisePage = editsEnterprisePage;
    removesEnterprisePage.actions.push_back(A::supprimerEntreprises);
    // A custom domain's mapping follows its shop or its enterprise, whichever it serves.
    Writers editsMapping = W::editsStorefront();
    // An action already in the list is skipped, so one that belongs to both groups is not added a
    // second time.
    for (UserAction a : W::editsEntreprise())
        if (std::find(editsMapping.actions.begin(), editsMapping.actions.end(), a) == editsMapping.actions.end())
            editsMapping.actions.push_back(a);
    return Module{
        .name = QStringLiteral("storefront"),
        .indexes = storefrontIndexes(),
        .collections =
            {
                {.access = {.path = Collections::entreprisesPublic,
                            .scope = S::EntrepriseDocument,
                            .publicReads = true,
                            .publishedFields = EntreprisePublicKeys::all},
                 .rights = WriteRights{editsEnterprisePage, editsEnterprisePage, removesEnterprisePage, {}}},
                // Written only over a mapping of the caller's own shop or enterprise, never another owner's.
                {.access = {.path = Collections::domainesVitrine,
                            .scope = S::BoutiqueOrEntreprise,
                            .field = DomaineVitrineKeys::boutiqueId,
                            .entrepriseField = DomaineVitrineKeys::entrepriseId,
                            .publicReads = true,
                            .publishedFields = DomaineVitrineKeys::all},
                 .rights = WriteRights{editsMapping, editsMapping, editsMapping, {}}},
            },
        .storage = {},
    };
}
