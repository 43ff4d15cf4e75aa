// Pages as the window stacks them: the top-right button of a pushed page takes its click, the
// connectivity indicator is drawn once, and Escape goes back the page's way.
#include "app/app_routes.h"
#include "app/app_test_context.h"
#include "app/dorvik_pos.h"
#include "catalogue/catalogue_routes.h"
#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "docdb/json.h"
#include "platform/key_value_store.h"
#include "foundation/local_keys.h"
#include "foundation/app_translations.h"
#include "session/session_user.h"
#include "shell/shell_routes.h"
#include "shell/ui/desktop_bottom_bar.h"
#include "support/session_world.h"
#include "support/test_util.h"
#include "ui/modal_overlay.h"
#include "ui/offline_wifi_app_bar_button.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using docdb::Map;

namespace {

// Builds the real window at desktop size over a test world, with an administrator, one shop and
// one stored product. Every test starts with the dashboard alone on the stack.
class PushedPages : public ::testing::Test {
protected:
    void SetUp() override {
        useSession(world);
        declareApplicationIndexes(*world.local);
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        wiring = registerAppRoutes(appContextForTests(parts, *world.reach));
        selling = wiring->selling;
        Utilisateur owner;  // no role: the administrator
        owner.id = QStringLiteral("u1");
        owner.nom = QStringLiteral("Awa");
        owner.entreprise = Map{{"id", "E1"}};
        LocalSession::setSessionUser(world.kv(), owner);
        shop.id = QStringLiteral("B1");
        shop.nom = QStringLiteral("Boutique Kaloum");
        shop.entreprise = Map{{"id", "E1"}};
        // Stored before the window exists, so the first page that reads the catalogue already
        // finds it.
        await(world.db().doc("produits/p1").set(product));
        pos = std::make_unique<DorvikPos>(world.kv(), world.guard(), world.sessionServices(), parts.toasts, nullptr);
        pos->setSellingEntry(selling);
        pos->resize(1280, 800);
        pos->show();
        pos->replaceAll(ShellRoutes::dashboard);
        settle();
    }
    void TearDown() override { pos.reset(); }
    static void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
    // The widget a click at the button's centre reaches in the window.
    QWidget* hitAt(QWidget* button) const { return pos->childAt(button->mapTo(pos.get(), button->rect().center())); }
    // Searches the current page only. Pages lower in the stack stay alive and may hold children of
    // the same name, which a search from the window could return instead.
    template <typename T>
    T* onTop(const char* name) const {
        return pos->currentPage()->findChild<T*>(QString::fromLatin1(name));
    }

    TestWorld world;
    AppTestParts parts{deviceOf(world)};
    Boutique shop;
    // The map has no id, as the store keeps that in the document's path; tests that pass the
    // product to a page add p1 themselves.
    Map product{{"nom", "Savon noir"}, {"prix_vente", 2500}, {"suivre_stock", false}, {"stock", 0},
                {"categorie", Map{{"id", "c1"}, {"nom", "SAVONS"}, {"boutique", Map{{"id", "B1"}}}}}};
    std::unique_ptr<AppWiring> wiring;  // what the routes use, over the parts
    std::shared_ptr<SellingEntry> selling;
    std::unique_ptr<DorvikPos> pos;
};

}  // namespace

TEST_F(PushedPages, TheTopRightButtonTakesTheClickAndEscapeGoesBack) {
    // The lambda is called on the spot: it copies the product and adds the id, leaving the
    // fixture's own map unchanged.
    Map detailArgs{{CatalogueRoutes::argProduit, [&] { Map m = product; m.insert("id", "p1"); return m; }()},
                   {CatalogueRoutes::argBoutique, shop.toJson()}};
    pos->push(CatalogueRoutes::produitDetail, detailArgs);
    settle();
    auto* edit = onTop<QToolButton>("detail_edit");
    ASSERT_TRUE(edit);
    // If anything lay over the button's centre, childAt would return that instead, and a person's
    // click would never reach the button.
    ASSERT_EQ(hitAt(edit), edit);
    EXPECT_EQ(pos->currentPage()->findChildren<OfflineWifiAppBarButton*>().size(), 1);
    // The click goes to whatever widget is found at that point and not to the button by name, so
    // it takes the path a real click would.
    QTest::mouseClick(hitAt(edit), Qt::LeftButton);
    settle();
    // The whole stack is compared, so a page opened twice or put in place of another would show as
    // well.
    ASSERT_EQ(pos->routeStack(), QStringList({ShellRoutes::dashboard, CatalogueRoutes::produitDetail, CatalogueRoutes::produitEditor}));

    // The editor opened on the product: its save is reached, and Escape in a field goes back.
    auto* save = onTop<QToolButton>("titleSave");
    ASSERT_TRUE(save);
    EXPECT_EQ(hitAt(save), save);
    EXPECT_EQ(pos->currentPage()->findChildren<OfflineWifiAppBarButton*>().size(), 1);
    auto* field = pos->currentPage()->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    field->setFocus();
    // Sent to the field itself: a line edit with the focus gets the key first and must let it
    // through for the page to go back.
    QTest::keyClick(field, Qt::Key_Escape);
    settle();
    EXPECT_EQ(pos->routeStack(), QStringList({ShellRoutes::dashboard, CatalogueRoutes::produitDetail}));

    // With nothing focused the window hears Escape, and the page goes back as well.
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    // Sent to the window this time, so going back cannot depend on a focused field passing the key
    // on.
    QTest::keyClick(pos.get(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(pos->routeStack(), QStringList({ShellRoutes::dashboard}));
    QTest::keyClick(pos.get(), Qt::Key_Escape);  // the last page stays
    settle();
    EXPECT_EQ(pos->routeStack(), QStringList({ShellRoutes::dashboard}));
}

TEST_F(PushedPages, AFramedPageDrawsOneIndicator) {
    // Both routes get the same arguments; the tab matters to the settings page, which is to open
    // on its printers.
    for (const QString& route : {ModuleRoutes::mouvementsStock, ModuleRoutes::parametres}) {
        pos->push(route, Map{{"tab", "printers"}});
        settle();
        EXPECT_EQ(pos->currentPage()->findChildren<OfflineWifiAppBarButton*>().size(), 1) << route.toStdString();
        // Returns to the dashboard, so the second route is not stacked on the first.
        pos->back();
        settle();
    }
}

TEST_F(PushedPages, TheDrawersCatalogueEntriesOpenTheProductListAndTheCategoryPage) {
    pos->push(ModuleRoutes::produits, ModuleArgs::forShop(shop));
    settle();
    ASSERT_TRUE(onTop<QWidget>("ProduitPage"));
    // Its add button opens the editor's create form.
    onTop<QPushButton>("addProduit")->click();
    settle();
    ASSERT_TRUE(onTop<QWidget>("produitEditorPage"));
    // The title tells the create form from the edit form, as both are the same editor page.
    EXPECT_EQ(onTop<QLabel>("editorTitle")->text(), AppTranslations::tr("add_article"));
    // Two steps back, the first from the editor to the list and the second from the list to the
    // dashboard.
    pos->back();
    settle();
    pos->back();
    settle();

    pos->push(ModuleRoutes::categories, ModuleArgs::forShop(shop));
    settle();
    ASSERT_TRUE(onTop<QWidget>("CategoriePage"));
    onTop<QPushButton>("addCategorie")->click();
    settle();
    // Looked for from the window and not from the current page, because a sheet lies over the page
    // and is not part of it.
    auto* sheet = pos->findChild<QWidget*>("categorieEditSheet");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    // Typed in small letters and expected in capitals in the store, so the change of case happens
    // on the way to saving.
    QTest::keyClicks(sheet->findChild<QLineEdit*>("nom"), "boissons");
    sheet->findChild<QPushButton*>("footerSave")->click();
    EXPECT_TRUE(waitUntil([&] { return !await(world.db().collection("categories").get()).docs().empty(); }, "the categories written"));
    // The wait above only shows that something was written; this second reading checks that it was
    // exactly one category, so a double save would be noticed.
    const auto stored = await(world.db().collection("categories").get()).docs();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].data().value("nom"), docdb::Value("BOISSONS"));
    EXPECT_EQ(stored[0].data().value("boutique").toMap().value("id"), docdb::Value("B1"));
    // The sheet stays open for the next one.
    EXPECT_TRUE(pos->findChild<QWidget*>("categorieEditSheet"));
    // Since saving leaves the sheet open, the test closes it before it moves on to another page.
    ModalOverlay::closeTop();
    settle();

    // From the bottom bar the list replaced the whole stack: it offers the drawer, no way back.
    pos->replaceAll(ModuleRoutes::produits, ModuleArgs::forShop(shop, true));
    settle();
    ASSERT_TRUE(onTop<QWidget>("ProduitPage"));
    EXPECT_TRUE(onTop<QToolButton>("drawerButton"));
    QTest::keyClick(pos.get(), Qt::Key_Escape);
    settle();
    // The list is the only page on the stack, so Escape must leave it there and not empty the
    // window.
    EXPECT_EQ(pos->routeStack(), QStringList({ModuleRoutes::produits}));

    // The bar's till tab opens the selling screen from the list and from the category page.
    Boutique noCash = shop;
    // The flag is turned off both in the shop handed to the page and in the stored list below, so
    // the two agree whichever one is read.
    noCash.caisse = false;
    const Map shopDoc{{"id", "B1"}, {"nom", "Boutique Kaloum"}, {"caisse", false}, {"entreprise", Map{{"id", "E1"}}}, {"devise", "GNF"}};
    // The stored list is an array of strings, each the JSON text of one shop, so the map is
    // serialised before it goes in.
    world.kv().write(LocalKeys::boutiques,
                                              docdb::Array{docdb::Value(QString::fromUtf8(docdb::json::write(docdb::Value(shopDoc))))});
    for (const QString& route : {ModuleRoutes::categories, ModuleRoutes::produits}) {
        SCOPED_TRACE(route.toStdString());
        pos->replaceAll(route, ModuleArgs::forShop(noCash, true));
        settle();
        auto* bar = pos->currentPage()->findChild<DesktopBottomBar*>("bottomBar");
        ASSERT_TRUE(bar);
        // Tabs are counted from zero, so this is the second one.
        QWidget* tab = bar->tabWidget(1);
        ASSERT_TRUE(tab);
        QTest::mouseClick(tab, Qt::LeftButton, Qt::NoModifier, tab->rect().center());
        // The sale screen has to replace the list; if it were pushed on top, the stack would hold
        // two routes and the wait would fail.
        EXPECT_TRUE(waitUntil([&] { return pos->routeStack() == QStringList({ModuleRoutes::boutiqueSale}); }, "the sale screen alone"))
            << pos->routeStack().join(',').toStdString();
    }
}

TEST_F(PushedPages, TheCustomersEntryOpensTheCustomerListAndItsSmsCampaignPage) {
    pos->replaceAll(ModuleRoutes::clients, ModuleArgs::forShop(shop, true));
    settle();
    ASSERT_TRUE(onTop<QWidget>("ClientPage"));
    EXPECT_TRUE(onTop<QToolButton>("drawerButton"));
    pos->push(ModuleRoutes::smsCampaign, ModuleArgs::forShop(shop));
    settle();
    EXPECT_EQ(pos->routeStack(), QStringList({ModuleRoutes::clients, ModuleRoutes::smsCampaign}));
    // The customer list is still on the stack, but this search covers the top page alone, so it
    // shows that the campaign page is the one in front.
    EXPECT_FALSE(onTop<QWidget>("ClientPage"));
    EXPECT_TRUE(onTop<QWidget>("smsCampaignPage"));
}

// A sheet belongs to the page it opened over: a page pushed from it covers it until that page
// goes back, and a sheet left open on a page that goes closes with it.
TEST_F(PushedPages, ASheetStaysWithItsPageUnderAPushedPage) {
    // The guarded pointer turns null if the sheet is destroyed, which lets the test check that it
    // is alive before using the raw pointer again.
    auto* sheet = new ModalOverlay(pos.get());
    QPointer<ModalOverlay> kept(sheet);
    sheet->open();
    settle();
    ASSERT_EQ(ModalOverlay::top(pos.get()), sheet);

    Map detailArgs{{CatalogueRoutes::argProduit, [&] { Map m = product; m.insert("id", "p1"); return m; }()},
                   {CatalogueRoutes::argBoutique, shop.toJson()}};
    pos->push(CatalogueRoutes::produitDetail, detailArgs);
    settle();
    // The sheet is only hidden and not closed: it has to come back with its page further down.
    EXPECT_FALSE(sheet->isVisible()) << "the pushed page is not covered by the sheet under it";
    EXPECT_EQ(ModalOverlay::top(pos.get()), nullptr) << "Escape and taps reach the pushed page";
    auto* edit = onTop<QToolButton>("detail_edit");
    ASSERT_TRUE(edit);
    EXPECT_EQ(hitAt(edit), edit);

    // A second sheet opened over the pushed page, to tell what belongs to that page from what lies
    // under it.
    auto* own = new ModalOverlay(pos.get());
    QPointer<ModalOverlay> ownKept(own);
    own->open();
    settle();
    pos->back();
    settle();
    // Either outcome will do, destroyed or merely closed, so the check does not depend on when Qt
    // carries out a deferred deletion.
    EXPECT_TRUE(ownKept.isNull() || !ownKept->isOpen()) << "the pushed page's own sheet went with it";
    // Stops the test here if the first sheet was destroyed along with the other, as the next lines
    // go through its raw pointer.
    ASSERT_FALSE(kept.isNull());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(ModalOverlay::top(pos.get()), sheet);
    sheet->close();
    settle();
}
