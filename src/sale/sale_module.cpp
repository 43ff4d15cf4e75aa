/*
 * Describes the sale module: its indexes and, under each shop, one collection whose write rights
 * are split between keeping a coupon and counting its use.
 */
#include "sale/sale_module.h"

#include "foundation/collections.h"
#include "module/writer_groups.h"
#include "sale/social_promotion_indexes.h"

Module saleModule() {
    using A = UserAction;
    using S = CollectionAccess::Scope;
    // The social networks' screen keeps them; a sale counts a use.
    std::vector<UserAction> countsUses = WriterGroups::writesOrders();
    // countsUses goes with utilisations and updated_at alone; the three other rights name
    // gererReseaux and no order writer.
    countsUses.push_back(A::gererReseaux);
    return Module{
        .name = QStringLiteral("sale"),
        .indexes = socialPromotionIndexes(),
        .collections =
            {
                {.access = {.path = Collections::boutiques + QStringLiteral("/*/") + Collections::promotionsSociales,
                            .scope = S::Parent},
                 .rights = WriteRights{{A::gererReseaux}, {A::gererReseaux}, {A::gererReseaux},
                                       {{{QStringLiteral("utilisations"), QStringLiteral("updated_at")}, countsUses}}}},
            },
        .storage = {},
    };
}
