#include "sale/social_promotion_indexes.h"

const docdb::IndexTable& socialPromotionIndexes() {
    static const docdb::IndexTable table{
        {
            // A shop's promotions, last updated first, and the look-up by code.
            {QStringLiteral("promotions_sociales"), {QStringLiteral("updated_at"), QStringLiteral("code")}},
        },
        {},
    };
    return table;
}
