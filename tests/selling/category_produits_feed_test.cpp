// A category's live products against the embedded store: sold-out ones hidden, the next pages
// read while the shown rows do not fill the view, a scroll near the end asking for one more,
// a product that sells out leaving the list.
#include "selling_world.h"

#include "selling/category_produits_feed.h"
#include "support/wait_until.h"

#include <QTest>

using namespace selling_fixture;

namespace {

class Feed : public ::testing::Test, public World {
protected:
    void put(int i, qint64 stock, bool tracked = true) {
        storeProduct(produit(QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')), 1000, tracked, stock));
    }
    static ::testing::AssertionResult until(const std::function<bool()>& done) { return waitUntil(done, "the feed"); }
    // Lets any page the feed would ask by itself arrive.
    static void settle() { QTest::qWait(50); }
};

}  // namespace

TEST_F(Feed, SoldOutFirstPageReadsTheNextAndASaleEmptiesARow) {
    for (int i = 0; i < 48; ++i) put(i, 0);
    put(48, 3);
    CategoryProduitsFeed feed(world.db(), QStringLiteral("c1"));
    ASSERT_TRUE(until([&] { return feed.shown().size() == 1; }));
    EXPECT_EQ(feed.shown().front().id, "p048");
    EXPECT_EQ(feed.limit(), 96);
    EXPECT_EQ(feed.status(), QueryListModel::Status::ready);
    // The last result was short: nothing more is asked, however the view scrolls.
    feed.scrolled(1000, 1000);
    settle();
    EXPECT_EQ(feed.limit(), 96);

    await(world.db().collection("produits").doc("p048").update(Map{{"stock", 0}}));
    ASSERT_TRUE(until([&] { return feed.shown().isEmpty(); }));
    EXPECT_EQ(feed.status(), QueryListModel::Status::empty);
}

TEST_F(Feed, ProductsPastSeveralBurstsOfSoldOutOnesStillShow) {
    const int soldOut = CategoryProduitsFeed::kPage * (QueryListModel::kBurstPages + 2);
    for (int i = 0; i < soldOut; ++i) put(i, 0);
    put(soldOut, 3);
    CategoryProduitsFeed feed(world.db(), QStringLiteral("c1"));
    ASSERT_TRUE(until([&] { return feed.shown().size() == 1; }));
    EXPECT_EQ(feed.status(), QueryListModel::Status::ready);
}

TEST_F(Feed, RowsThatFillTheViewAskNothingMoreUntilAScrollNearTheEnd) {
    for (int i = 0; i < 120; ++i) put(i, i < 10 ? 0 : 3);
    CategoryProduitsFeed feed(world.db(), QStringLiteral("c1"));
    feed.setRowsThatFillView(20);
    ASSERT_TRUE(until([&] { return feed.hasResult(); }));
    settle();
    EXPECT_EQ(feed.shown().size(), 38);
    EXPECT_EQ(feed.limit(), 48);
    feed.scrolled(1000, 1300);
    EXPECT_EQ(feed.limit(), 48) << "300 px from the end";
    feed.scrolled(1061, 1300);
    EXPECT_EQ(feed.limit(), 96);
    feed.scrolled(1300, 1300);
    EXPECT_EQ(feed.limit(), 96) << "the 96 have not arrived";
    ASSERT_TRUE(until([&] { return feed.shown().size() == 86; }));
}

TEST_F(Feed, UntrackedProductsShowWithoutStock) {
    Produit untracked;
    untracked.suivreStock = false;
    untracked.stock = 0;
    Produit soldOut = untracked;
    soldOut.suivreStock = true;
    EXPECT_TRUE(CategoryProduitsFeed::isShown(untracked.toJson()));
    EXPECT_FALSE(CategoryProduitsFeed::isShown(soldOut.toJson()));
}
