#include "sale/social_promotion_indexes.h"

#include "orders/social_promotion_keys.h"

const docdb::IndexTable& socialPromotionIndexes() {
    static const docdb::IndexTable table{
        {
            // A shop's promotions, last updated first, and the look-up by code.
            {SocialPromotionKeys::collection, {SocialPromotionKeys::updatedAt, SocialPromotionKeys::code}},
        },
        {},
    };
    return table;
}
