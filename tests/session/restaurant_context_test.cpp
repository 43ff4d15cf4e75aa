/*
 * Runs a table of shops through isRestaurantContext, which takes the embedded copy as a raw map
 * and the favourite and first known shops as optional boutiques. The cases fix the order of
 * precedence: a readable embedded shop settles the answer alone, even when that answer is no, and
 * the next candidate counts only when the one before it is missing or unreadable.
 */
#include "session/restaurant_context.h"

#include <gtest/gtest.h>

namespace {

// The least a stored shop holds: a name, its enterprise copy and its kind of business.
docdb::Map shopMap(const QString& type, const docdb::Value& id = docdb::Value("b9")) {
    return {{"id", id}, {"nom", docdb::Value("B")}, {"entreprise", docdb::Value(docdb::Map{})},
            {"type_activite", docdb::Value(type)}};
}

Boutique shopOfType(const QString& type) { return Boutique::fromJson(QStringLiteral("b1"), shopMap(type)); }

TEST(IsRestaurantContext, EmbeddedShopFirstThenFavouriteThenFirstKnown) {
    const docdb::Map resto = shopMap("Restauration");
    const docdb::Map shop = shopMap("Commerce générale");
    const docdb::Map badId = shopMap("Restauration", docdb::Value(42));
    // The type still says restaurant, so the false expected beside a plain favourite can only come
    // from passing this copy over.
    docdb::Map noName = shopMap("Restauration");
    noName.remove("nom");
    const Boutique cafe = shopOfType("Café & bar");
    const Boutique commerce = shopOfType("Commerce générale");
    struct Case { const char* what; docdb::Map embedded; std::optional<Boutique> fav, first; bool expected; };
    const std::vector<Case> cases = {
        {"embedded restaurant over a plain favourite", resto, commerce, std::nullopt, true},
        {"embedded plain shop over a café favourite", shop, cafe, cafe, false},
        {"unreadable embedded copy: favourite decides", badId, cafe, std::nullopt, true},
        {"embedded copy that is not a shop: favourite decides", noName, commerce, std::nullopt, false},
        {"no embedded copy: favourite", {}, commerce, cafe, false},
        {"no favourite: first known shop", {}, std::nullopt, cafe, true},
        {"no shop at all", {}, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) EXPECT_EQ(isRestaurantContext(c.embedded, c.fav, c.first), c.expected) << c.what;
}

}  // namespace
