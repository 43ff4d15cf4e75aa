#include "social/social_indexes.h"

#include "social/social_analytics_keys.h"

const docdb::IndexTable& socialIndexes() {
    using Mode = docdb::CompositeIndex::Mode;
    namespace EK = StorefrontAnalyticsEventKeys;
    static const docdb::IndexTable table{
        {},
        {
            // The week's page views and WhatsApp clicks of a shop, each counted.
            {EK::collection, {{EK::boutiqueId, Mode::Ascending}, {EK::eventType, Mode::Ascending}, {EK::createdAt, Mode::Ascending}}},
        }};
    return table;
}
