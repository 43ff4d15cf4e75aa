/*
 * Sends a shop through the map form of the drafts arguments and back, comparing the two as JSON,
 * then checks that a map without a readable shop gives no arguments.
 */
#include "selling/drafts_args.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;

TEST(DraftsArgs, TheMapFormGivesBackTheShopAndNoneWithoutOne) {
    const Boutique shop = Boutique::fromJson("B1", Map{{"id", "B1"}, {"nom", "Chez Awa"}, {"devise", "XOF"}, {"caisse", true}, {"entreprise", Map{{"id", "E1"}}}});
    const std::optional<DraftsArgs> back = DraftsArgs::fromMap(DraftsArgs{shop}.toMap());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->boutique.toJson(), shop.toJson());

    for (const Map& unreadable : {Map{}, Map{{"boutique", "B1"}}})
        EXPECT_FALSE(DraftsArgs::fromMap(unreadable)) << unreadable.size();
}

}  // namespace
