/*
 * Checks how a category is read from a stored map, embedded in other records, and found by shop
 * and by the start of its name. The record test needs no database; the query test stores its own
 * documents, search terms included.
 */
#include "catalogue/categorie.h"

#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

namespace CatK = CategorieKeys;
using docdb::Map;
using docdb::Value;

TEST(CategorieRecord, ReadsAndEmbeds) {
    const Map shop{{QStringLiteral("id"), "b1"}};
    // No description is given: it reads as empty, yet toJson still writes its key.
    const Categorie c = Categorie::fromJson(QStringLiteral("c1"), Map{{CatK::nom, "Boissons"}, {CatK::image, ""}, {CatK::boutique, shop}});
    EXPECT_EQ(c.description, QString());
    const Map embedded = c.toJson();
    EXPECT_EQ(embedded.keys(), (QStringList{CatK::id, CatK::nom, CatK::description, CatK::boutique}));  // empty image left out
    EXPECT_EQ(embedded.value(CatK::boutique), Value(shop));
    // A missing shop and a name that isn't text are both refused with an exception.
    EXPECT_THROW(Categorie::fromJson(QStringLiteral("c"), Map{{CatK::nom, "x"}}), records::RecordError);
    EXPECT_THROW(Categorie::fromJson(QStringLiteral("c"), Map{{CatK::nom, 3}, {CatK::boutique, shop}}), records::RecordError);
}

TEST(CategorieQueries, AccentedSearchFindsItsCategory) {
    TestWorld world;
    const Map shop{{QStringLiteral("id"), "b1"}};
    const auto add = [&](const QString& id, const QString& nom, const Map& boutique) {
        docdb::Array terms;
        // The terms are stored with the document because the search relies on them.
        for (const QString& t : SearchTerms::setSearchParam(nom)) terms.push_back(Value(t));
        await(world.db().collection(CatK::collection).doc(id).set(Map{{CatK::nom, nom}, {CatK::boutique, boutique}, {CatK::searchTerme, terms}}));
    };
    add(QStringLiteral("c1"), QStringLiteral("Épicerie"), shop);
    add(QStringLiteral("c2"), QStringLiteral("Épicerie"), Map{{QStringLiteral("id"), "b2"}});
    // Two categories share the name; the shop leaves only c1.
    const docdb::QuerySnapshot found = await(Categorie::paginate(world.db(), QStringLiteral("b1"), QStringLiteral("Épic")).get());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.docs()[0].id(), QStringLiteral("c1"));
    EXPECT_EQ(await(Categorie::get(world.db(), QStringLiteral("b2")).get()).size(), 1);
}
