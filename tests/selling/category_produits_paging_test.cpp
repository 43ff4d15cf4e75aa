// The category panel's paging: sold-out documents count against the limit, the limit grows
// while rows do not fill the view, and never twice for one outstanding page.
#include "selling/category_produits_paging.h"

#include <gtest/gtest.h>

namespace {

// Gives the documents from..to-1 with their index as id; those below soldOutBelow have no stock.
// page(0, 48, 10) holds 48 documents, of which 10 to 47, 38 in all, can be shown.
QList<Produit> page(int from, int to, int soldOutBelow) {
    QList<Produit> out;
    for (int i = from; i < to; ++i) {
        Produit p;
        p.id = QString::number(i);
        p.suivreStock = true;
        p.stock = i < soldOutBelow ? 0 : 3;
        out << p;
    }
    return out;
}

}  // namespace

TEST(CategoryProduitsPaging, AFirstPageWithTenSoldOutShows38AndScrollingNearTheEndAsksFor96) {
    CategoryProduitsPaging paging;
    EXPECT_EQ(paging.limit(), 48);
    EXPECT_FALSE(paging.scrolled(2000, 2000)) << "nothing before the first result";
    QList<Produit> docs = page(0, 48, 10);
    // The paging is told the number of documents read, not of rows shown: 48 reaches the limit, so
    // more may follow, while 38 would pass for a short last page.
    paging.resultArrived(int(docs.size()));
    EXPECT_EQ(CategoryProduitsPaging::shown(docs).size(), 38);
    EXPECT_FALSE(paging.rowsLaidOut(true));
    EXPECT_FALSE(paging.scrolled(1000, 1300)) << "300 px from the end";
    // 239 px are left here against 300 above, so the threshold lies between the two.
    EXPECT_TRUE(paging.scrolled(1061, 1300));
    EXPECT_EQ(paging.limit(), 96);
    EXPECT_FALSE(paging.scrolled(1300, 1300)) << "the 96 have not arrived";
    EXPECT_EQ(paging.limit(), 96);
}

TEST(CategoryProduitsPaging, ACategoryWhoseFirst48AreSoldOutShowsIts49th) {
    CategoryProduitsPaging paging;
    QList<Produit> docs = page(0, 48, 48);
    paging.resultArrived(int(docs.size()));
    EXPECT_TRUE(CategoryProduitsPaging::shown(docs).isEmpty());
    EXPECT_TRUE(paging.rowsLaidOut(false));
    EXPECT_EQ(paging.limit(), 96);
    EXPECT_FALSE(paging.rowsLaidOut(false)) << "one page at a time";
    // The larger limit reads again from the start, so this result repeats the first 48. Its 49
    // documents stay under the limit of 96, which marks the end.
    docs = page(0, 49, 48);
    paging.resultArrived(int(docs.size()));
    ASSERT_EQ(CategoryProduitsPaging::shown(docs).size(), 1);
    EXPECT_EQ(CategoryProduitsPaging::shown(docs).first().id, QStringLiteral("48"));
    EXPECT_FALSE(paging.rowsLaidOut(false)) << "a short result ends the paging";
    EXPECT_FALSE(paging.scrolled(0, 0));
    EXPECT_EQ(paging.limit(), 96);
}

TEST(CategoryProduitsPaging, UntrackedProductsShowWithoutStock) {
    Produit untracked;
    untracked.suivreStock = false;
    untracked.stock = 0;
    EXPECT_EQ(CategoryProduitsPaging::shown({untracked}).size(), 1);
}
