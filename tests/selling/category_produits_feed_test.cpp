// A category's live products against the embedded store: sold-out ones hidden, the next page
// asked while the shown rows do not fill the view, a product that sells out leaving the list.
#include "selling_world.h"

#include "selling/category_produits_feed.h"

#include <QTest>

using namespace selling_fixture;

namespace {

class Feed : public ::testing::Test, public World {
protected:
    void put(int i, qint64 stock) {
        storeProduct(produit(QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')), 1000, true, stock));
    }
    static bool until(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }
};

}  // namespace

TEST_F(Feed, SoldOutFirstPageAsksForTheNextAndASaleEmptiesARow) {
    for (int i = 0; i < 48; ++i) put(i, 0);
    put(48, 3);
    CategoryProduitsFeed feed(QStringLiteral("c1"));
    ASSERT_TRUE(until([&] { return feed.hasResult(); }));
    EXPECT_TRUE(feed.shown().isEmpty());
    feed.rowsLaidOut(false);
    EXPECT_EQ(feed.limit(), 96);
    ASSERT_TRUE(until([&] { return feed.shown().size() == 1; }));
    EXPECT_EQ(feed.shown().front().id, "p048");
    // The last result was short: nothing more is asked, however the view scrolls.
    feed.rowsLaidOut(false);
    feed.scrolled(1000, 1000);
    EXPECT_EQ(feed.limit(), 96);

    await(world.db().collection("produits").doc("p048").update(Map{{"stock", 0}}));
    ASSERT_TRUE(until([&] { return feed.shown().isEmpty(); }));
}
