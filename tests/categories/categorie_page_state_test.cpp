/*
 * Exercises the state behind the category page: view mode, rights, search, product counts and
 * deletion. A page is opened through the fixture, which lets the first results arrive, and further
 * changes are followed by a spin before anything is read. View mode passes from one page to the
 * next through the key-value store, while product counts are read at set moments driven by the
 * world's clock.
 */
#include "categories/categorie_page_state.h"

#include "categories/categories_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

// Several pages are opened on one world, so what one page stores is what the next one starts from.
TEST(CategoriePageState, NoStoredModeOpensTheTableTheSwitchStoresGridAndAPhoneStoresNothing) {
    CategoriesWorld w;
    auto s = w.open();
    EXPECT_TRUE(s->showTable());
    s->toggleView();
    EXPECT_FALSE(s->showTable());
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeCategorie), Value("grid"));
    EXPECT_FALSE(w.open()->showTable()) << "the next visit opens on the cards";

    s->toggleView();  // back to the table, stored
    auto phone = w.open();
    // The stored mode is "table" here, yet a phone layout shows the cards. The store must still
    // say "table" at the end, since neither the layout nor the ignored switch may write to it.
    phone->layoutFor(true);
    EXPECT_FALSE(phone->showTable());
    phone->toggleView();  // no switch on a phone
    phone->layoutFor(false);
    EXPECT_FALSE(phone->showTable()) << "the cards stay once laid out at a phone size";
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeCategorie), Value("table"));
}

TEST(CategoriePageState, AnEmptyShopIsEmptyAndTheRightsFollowTheRole) {
    CategoriesWorld w;
    // Belongs to shop b2, while the page is opened for b1, so the list must stay empty although
    // the collection is not.
    w.cw.put("categories/other", Map{{"nom", "AILLEURS"}, {"boutique", Map{{"id", "b2"}}}});
    auto s = w.open();
    EXPECT_EQ(s->list()->status(), QueryListModel::Status::empty);
    EXPECT_EQ(s->sidePanel(), CategoriePageState::SidePanel::nothing);
    EXPECT_TRUE(s->mayAdd());
    // The role changes while the page is open, so the rights have to be worked out when asked and
    // not once on opening.
    w.cw.signInAs(QStringLiteral("Collaborateur"));
    EXPECT_FALSE(s->mayAdd());
    EXPECT_FALSE(s->mayDelete());
    // A refusal is told by the return value, and the spin below gives a wrongly started delete
    // time to show up.
    EXPECT_FALSE(s->deleteCategorie(Categorie::fromJson("other", w.cw.data("categories/other"))));
    CatalogueWorld::spin();
    EXPECT_TRUE(w.cw.exists("categories/other"));
}

TEST(CategoriePageState, APrefixFindsTheCategoryAndEachKeystrokeRestartsTheList) {
    CategoriesWorld w;
    // Goes through Categorie::create and not through the fixture's category(), which would write
    // just the name, the description and the shop.
    Categorie::create(w.cw.session, w.cw.guard(), w.cw.db(), Map{{"nom", "BOISSONS"}, {"boutique", Map{{"id", "b1"}}}});
    Categorie::create(w.cw.session, w.cw.guard(), w.cw.db(), Map{{"nom", "LÉGUMES"}, {"boutique", Map{{"id", "b1"}}}});
    auto s = w.open();
    EXPECT_EQ(s->list()->rowCount(), 2);
    int replaced = 0;
    QObject::connect(s.get(), &CategoriePageState::listReplaced, [&] { ++replaced; });
    // There is no spin between the three calls, yet three replacements are counted: keystrokes are
    // not merged into one restart.
    for (const char* typed : {"b", "bo", "boi"}) s->setSearch(QString::fromLatin1(typed));
    CatalogueWorld::spin();
    EXPECT_EQ(replaced, 3);
    ASSERT_EQ(s->list()->rowCount(), 1);
    EXPECT_EQ(s->categorieAt(0)->nom, "BOISSONS");
    s->setSearch("legu");  // accents folded
    CatalogueWorld::spin();
    ASSERT_EQ(s->list()->rowCount(), 1);
    EXPECT_EQ(s->categorieAt(0)->nom, "LÉGUMES");
    // With rows but no selection the panel shows a placeholder; an empty list gives nothing at
    // all, and selecting a row brings the products.
    EXPECT_EQ(s->sidePanel(), CategoriePageState::SidePanel::placeholder);
    s->select(*s->categorieAt(0));
    EXPECT_EQ(s->sidePanel(), CategoriePageState::SidePanel::products);
}

TEST(CategoriePageState, CountsReadFromIndexRowsOnOpeningReturnAndEveryMinute) {
    AppTranslations::setLocale("fr_FR");
    CategoriesWorld w;
    // Three categories with 0, 1 and 2 products cover the wording: 0 and 1 take the singular, 2
    // takes the plural.
    w.category("c0", "VIDE");
    w.category("c1", "UN");
    w.category("c2", "DEUX");
    w.product("p1", "c1");
    w.product("p2", "c2");
    w.product("p3", "c2");
    // Taken before the page opens, so the difference holds the page's own counts: at least 3, one
    // for each category.
    const qint64 before = w.cw.world.local->aggregatesFromIndexRows();
    auto s = w.open();
    s->setShown(true);
    CatalogueWorld::spin();
    EXPECT_EQ(CategoriePageState::countText(s->produitCount("c0")), "0 " + ::tr("article"));
    EXPECT_EQ(CategoriePageState::countText(s->produitCount("c1")), "1 " + ::tr("article"));
    EXPECT_EQ(CategoriePageState::countText(s->produitCount("c2")), "2 " + ::tr("articles"));
    EXPECT_GE(w.cw.world.local->aggregatesFromIndexRows() - before, 3) << "no product decoded for a count";

    w.product("p4", "c1");
    CatalogueWorld::spin();
    EXPECT_EQ(s->produitCount("c1"), 1) << "a sale or an edit elsewhere is not followed live";
    // The clock moves by exactly one refresh interval, which must be enough to take the count of
    // c1 from 1 to 2.
    w.cw.world.clock.advance(CategoriePageState::kCountRefreshMs);
    CatalogueWorld::spin();
    EXPECT_EQ(s->produitCount("c1"), 2) << "read again after a minute";

    s->setShown(false);
    w.product("p5", "c0");
    // Three intervals pass while the page is hidden. The count of c0 stays 0 although p5 is
    // stored, so the hidden page must skip its reads and not only its redraw.
    w.cw.world.clock.advance(3 * CategoriePageState::kCountRefreshMs);
    CatalogueWorld::spin();
    EXPECT_EQ(s->produitCount("c0"), 0) << "not read while another page covers it";
    s->setShown(true);
    CatalogueWorld::spin();
    EXPECT_EQ(s->produitCount("c0"), 1) << "read again on coming back";
}

TEST(CategoriePageState, ADeleteRemovesTheProductsThenTheCategoryAndAStopIsTold) {
    CategoriesWorld w;
    w.category("c1", "BOISSONS");
    w.product("p1", "c1");
    w.product("p2", "c1");
    w.category("c2", "DIVERS");
    w.product("ok", "c2");
    // A product the catalogue cannot read is not deleted: the category is kept for it.
    w.cw.put("produits/zz", Map{{"nom", 12}, {"categorie", Map{{"id", "c2"}, {"boutique", Map{{"id", "b1"}}}}}});
    auto s = w.open();
    QStringList toasts;
    // Collects failures only, so an empty list after the first delete means that no error was
    // told; success messages are left out.
    QObject::connect(s.get(), &CategoriePageState::toast, [&](bool ok, const QString& m, const QString&) {
        if (!ok) toasts << m;
    });
    // Row 0 is c1 at this point. Once it is gone c2 moves up, so the same expression further down
    // deletes the other category.
    ASSERT_TRUE(s->deleteCategorie(*s->categorieAt(0)));
    CatalogueWorld::spin();
    EXPECT_FALSE(w.cw.exists("produits/p1"));
    EXPECT_FALSE(w.cw.exists("produits/p2"));
    EXPECT_FALSE(w.cw.exists("categories/c1"));
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(CategoriesWorld::shown(*s), QStringList{"c2"});

    // True means that the delete was started, not that it went through: the category is still
    // there afterwards and the stop is told by a toast that names product zz.
    ASSERT_TRUE(s->deleteCategorie(*s->categorieAt(0)));
    CatalogueWorld::spin();
    EXPECT_TRUE(w.cw.exists("categories/c2"));
    EXPECT_TRUE(w.cw.exists("produits/zz"));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0], ::trParams("category_delete_stopped", {{"produit", "zz"}}));
}
