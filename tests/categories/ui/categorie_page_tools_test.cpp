/*
 * Tests what opens from a category on the page: its products panel, the way to the product editor,
 * the quick actions of a product and the sheet that copies pictures. A test stores a category and
 * its drinks, taps the category's row and then works on the panel or a sheet, checking the pages
 * the navigator received or the picture drawn. On a desktop the panel sits beside the cards, while
 * on a phone it lives in a bottom sheet, so it must be looked up differently. Sheets animate on
 * the world's clock, so time has to be passed before they are read.
 */
#include "categories/ui/categorie_page.h"

#include "catalogue/produit_editor_args.h"
#include "catalogue/produit_keys.h"
#include "categories/categories_fixture.h"
#include "categories/categorie_produits_state.h"
#include "categories/ui/categorie_produits_panel.h"
#include "categories/ui/produit_image_copy_sheet.h"
#include "categories/ui/produit_quick_actions_sheet.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "product_list/produit_list_fixture.h"
#include "support/render_check.h"
#include "ui/bottom_sheet.h"
#include "ui/modal_overlay.h"
#include "ui/model_status_view.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
namespace P = CategorieListPaint;
using docdb::Map;

namespace {

// The category page's tools as a person meets them: the products panel beside the cards, the
// way to a first product, the quick actions of a product and the picture copy sheet.
class CategoriePageToolsTest : public ::testing::Test {
protected:
    // The stored view choice outlives a test, so each one starts from the cards explicitly.
    void SetUp() override {
        testui::installTheme();
        TestWorld::kv().write(LocalKeys::viewTypeCategorie, QStringLiteral("grid"));
    }
    void TearDown() override {
        while (ModalOverlay::closeTop()) settle();
        settle();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    static void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
    // Moves the world's clock in steps of 20 ms, with a short real wait after each so that events
    // run between steps instead of all at the end. Time is rounded up to a full step: 500 gives 25
    // steps, while 30 gives two steps and thus 40 ms.
    void pass(int ms) {
        for (int t = 0; t < ms; t += 20) {
            w.cw.world.clock.advance(20);
            QTest::qWait(1);
        }
        settle();
    }
    // The page is a window of its own, made active and settled so that its rows are loaded before
    // a test looks them up. The returned pointer owns it, and it dies with the test body, before
    // the fixture's members.
    std::unique_ptr<CategoriePage> page(QSize size) {
        auto p = std::make_unique<CategoriePage>(CategoriesWorld::shop(), false, nav, w.sources(), toasts);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        settle();
        return p;
    }
    // Stores a product of c1 with tracked stock. The purchase price is half the sale price in
    // whole numbers, so 5000 gives 2500. The image key is left out when no address is given,
    // instead of being stored empty.
    void drink(const QString& id, const QString& nom, int prix, int stock, const QString& image = {}) {
        Map data{{K::nom, nom}, {K::prixVente, prix}, {K::prixAchat, prix / 2}, {K::stock, stock}, {K::suivreStock, true},
                 {K::categorie, Map{{"id", "c1"}, {"nom", "BOISSONS"}, {"boutique", Map{{"id", "b1"}}}}}};
        if (!image.isEmpty()) data.insert(K::image, image);
        w.cw.put("produits/" + id, data);
    }
    // Finds the row by document id, so tests don't depend on how the list is sorted. Gives -1 when
    // the category isn't there, which is no valid row to tap.
    static int rowOf(CategoriePage& p, const QString& id) {
        for (int r = 0; r < p.state().list()->rowCount(); ++r)
            if (p.state().list()->document(r).id() == id) return r;
        return -1;
    }
    void shoot(QWidget* root, const QString& name, const renders::Expect& expect = {}) {
        settle();
        EXPECT_TRUE(root->grab().save(renders::renderDir("categories") + "/" + name + ".png"));
        EXPECT_EQ(renders::findingsIn(root, expect), "") << name.toStdString();
    }

    // Declared first because the toasts take its clock, and destroyed last for the same reason.
    CategoriesWorld w;
    ToastCenter toasts{w.cw.world.clock};
    PageNavigator nav;
};

}  // namespace

TEST_F(CategoriePageToolsTest, AnEmptyCategoryLeadsToTheEditorWithTheCategoryOnlyWithTheRight) {
    w.category("c1", "BOISSONS");
    auto p = page(renders::desktop);
    const int row = rowOf(*p, "c1");
    ASSERT_GE(row, 0);
    // Hit::none stands for a tap on the card itself and not on one of its buttons, which is what
    // selects the category.
    p->onTapped(row, P::Hit::none);
    settle();
    ASSERT_TRUE(p->sidePanel()->isVisible());
    auto* add = p->produitsPanel()->findChild<QPushButton*>("panelAddProduct");
    ASSERT_TRUE(add);
    EXPECT_TRUE(add->isVisible());
    shoot(p.get(), "categorie_page_empty_panel_desktop", {{"BOISSONS"}, {"panelAddProduct"}, {}});
    add->click();
    settle();
    // Exactly one page must have been pushed; the ASSERT also guards the access to index 0.
    ASSERT_EQ(nav.pages.size(), 1u);
    const auto* args = nav.pages[0].routeArgs<ProduitEditorArgs>();
    ASSERT_TRUE(args);
    EXPECT_TRUE(args->isNew());
    EXPECT_TRUE(args->fromCategorie);
    // The editor must open on a new product that already carries the category, so the user doesn't
    // have to choose it again.
    EXPECT_EQ(args->categorieId, std::optional<QString>("c1"));

    // The role changes before the second page is built, so that page is set up without the right.
    // Its category is just as empty, but the button must be missing.
    w.cw.signInAs(QStringLiteral("Collaborateur"));
    auto q = page(renders::desktop);
    q->onTapped(rowOf(*q, "c1"), P::Hit::none);
    settle();
    EXPECT_FALSE(q->produitsPanel()->findChild<QPushButton*>("panelAddProduct"));
}

TEST_F(CategoriePageToolsTest, TheQuickActionsRunTheTappedActionAfterClosingAndNothingWhenDismissed) {
    w.category("c1", "BOISSONS");
    drink("p1", "Coca-Cola 33 cl", 5000, 12, "https://images.example.com/coca.png");
    auto p = page(renders::desktop);
    p->onTapped(rowOf(*p, "c1"), P::Hit::none);
    settle();
    ASSERT_EQ(p->produits().grid()->rowCount(), 1);
    // The lookup gives an optional, so it is checked before the sheet below dereferences it.
    const std::optional<Produit> coca = p->produits().produitAt(0);
    ASSERT_TRUE(coca);

    int runs = 0;
    ProduitQuickActionsSheet::Handlers h;
    // All four handlers raise the same counter, so a single zero later shows that none of them
    // ran.
    h.edit = h.removeBackground = h.applyImage = h.selectImage = [&runs] { ++runs; };
    auto* sheet = ProduitQuickActionsSheet::open(*coca, CategoriesWorld::shop(), h, w.cw.world.clock, p.get());
    // Half a second on the clock handed to the sheet lets its opening finish before the picture is
    // taken.
    pass(500);
    ASSERT_TRUE(sheet->sheet());
    shoot(p.get(), "produit_quick_actions_desktop", {{"Coca-Cola 33 cl"}, {}, {}});
    // Closes the sheet the way a dismissal does, without an action chosen; the wait after it would
    // also let a delayed handler show up in the counter.
    ModalOverlay::closeTop(QVariant(), p.get());
    pass(500);
    EXPECT_EQ(runs, 0) << "closed without a tap";

    // From the panel: a held tile opens the sheet, the edit tile opens the editor on the product.
    p->produitOptions(0);
    pass(500);
    auto* opened = p->findChild<ProduitQuickActionsSheet*>();
    if (!opened) opened = p->window()->findChild<ProduitQuickActionsSheet*>();
    ASSERT_TRUE(opened);
    // Chooses the tile through the sheet's own tap(). The action runs after the closing, so time
    // is passed before the navigator is read.
    opened->tap(ProduitQuickActions::Kind::edit);
    pass(500);
    // The handlers of the first sheet only counted, so the one page here can only come from the
    // panel's sheet.
    ASSERT_EQ(nav.pages.size(), 1u);
    const auto* args = nav.pages[0].routeArgs<ProduitEditorArgs>();
    ASSERT_TRUE(args);
    ASSERT_TRUE(args->produit);
    // The editor must receive the very product whose tile was held, not just any editor page.
    EXPECT_EQ(args->produit->id, "p1");
}

TEST_F(CategoriePageToolsTest, TheCopySheetAndThePanelRenderOnTheDesktopAndInThePhoneSheet) {
    w.category("c1", "BOISSONS");
    drink("p1", "Coca-Cola 33 cl", 5000, 12);
    // A long name and a stock of zero, beside a short name with stock, put the tile's text and
    // stock display to the test.
    drink("p2", "Jus d'orange pressé du matin, bouteille de un litre", 12000, 0);
    drink("p3", "Eau minérale 1,5 l", 3000, 3);
    auto p = page(renders::desktop);
    p->onTapped(rowOf(*p, "c1"), P::Hit::none);
    settle();
    EXPECT_EQ(p->produits().grid()->rowCount(), 3);
    shoot(p.get(), "categorie_page_panel_desktop", {{"BOISSONS"}, {"panelGrid"}, {}});

    std::vector<Produit> candidates;
    // Reads three rows without checking each optional; the row count expected above is what this
    // rests on.
    for (int r = 0; r < 3; ++r) candidates.push_back(*p->produits().produitAt(r));
    // The callback is empty because only the look of the sheet matters here.
    ProduitImageCopySheet::open(candidates, [](std::vector<Produit>) {}, p.get());
    pass(500);
    shoot(p.get(), "produit_image_copy_desktop");
    while (ModalOverlay::closeTop()) settle();

    auto phone = page(renders::phone);
    phone->onTapped(rowOf(*phone, "c1"), P::Hit::none);
    pass(500);
    // The sheet may hang below the page or below its window, so both are searched before the test
    // gives up.
    auto* sheet = phone->findChild<BottomSheet*>("categorieSheet");
    if (!sheet) sheet = phone->window()->findChild<BottomSheet*>("categorieSheet");
    ASSERT_TRUE(sheet) << "the category's sheet holds its products on a phone";
    auto* panel = sheet->findChild<CategorieProduitsPanel*>();
    ASSERT_TRUE(panel);
    // The narrow sheet leaves room for two tiles side by side.
    EXPECT_EQ(panel->shape().columns, 2);
    shoot(phone.get(), "categorie_page_panel_phone");
}

// The panel, the quick actions and the picture copy sheet as a person reads them in both
// languages, on the desktop and on a phone, where the panel lives in the category's sheet.
TEST_F(CategoriePageToolsTest, TheToolsRenderInBothLanguagesAtBothWidths) {
    w.category("c1", "BOISSONS");
    drink("p1", "Coca-Cola 33 cl", 5000, 12, "https://images.example.com/coca.png");
    drink("p2", "Jus d'orange pressé du matin, bouteille de un litre", 12000, 0);
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            // Built after the locale is set, so the page's texts are created in the language being
            // drawn.
            auto p = page(size);
            p->onTapped(rowOf(*p, "c1"), P::Hit::none);
            pass(500);
            CategorieProduitsPanel* panel = p->produitsPanel();
            // On a phone the panel to check is the one inside the category's sheet, so the pointer
            // taken from the page is replaced.
            if (size == renders::phone) {
                auto* sheet = p->window()->findChild<BottomSheet*>("categorieSheet");
                ASSERT_TRUE(sheet) << tag.toStdString();
                panel = sheet->findChild<CategorieProduitsPanel*>();
            }
            ASSERT_TRUE(panel) << tag.toStdString();
            shoot(p.get(), "categorie_page_panel_" + tag, {{"BOISSONS"}, {"panelGrid"}, {}});
            while (ModalOverlay::closeTop()) settle();

            // Still available after the phone's category sheet was closed above: the products
            // belong to the page's state and not to that sheet.
            const std::optional<Produit> coca = p->produits().produitAt(0);
            ASSERT_TRUE(coca);
            ProduitQuickActionsSheet::Handlers h;
            h.edit = h.removeBackground = h.applyImage = h.selectImage = [] {};
            ProduitQuickActionsSheet::open(*coca, CategoriesWorld::shop(), h, w.cw.world.clock, p.get());
            pass(500);
            shoot(p.get(), "produit_quick_actions_" + tag, {{"Coca-Cola 33 cl"}, {}, {}});
            while (ModalOverlay::closeTop()) settle();

            std::vector<Produit> candidates;
            // The rows are counted from the grid, so the candidates are whatever the category
            // holds, here two drinks.
            for (int r = 0; r < p->produits().grid()->rowCount(); ++r) candidates.push_back(*p->produits().produitAt(r));
            ProduitImageCopySheet::open(candidates, [](std::vector<Produit>) {}, p.get());
            pass(500);
            // Overlays are closed after each picture, or the next one would show the earlier sheet
            // underneath.
            shoot(p.get(), "produit_image_copy_" + tag, {{"Coca-Cola 33 cl"}, {}, {}});
            while (ModalOverlay::closeTop()) settle();
        }
    }
}
