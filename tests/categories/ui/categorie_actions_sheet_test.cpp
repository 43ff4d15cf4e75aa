/*
 * Drives the quick-actions sheet of a category, the sheets and product dialog reached from it, and
 * the writes they make. The opener ties these to one shared window, navigator, toast layer and
 * in-memory world, so a test opens a sheet, runs an action and then reads the navigator or the
 * stored documents. Animations and delays follow the world's clock, which moves only when
 * advanced, so a test has to settle after an action before it looks at the result. The last test
 * repeats the screens in two languages and two sizes, saves a picture of each and checks what was
 * drawn.
 */
#include "catalogue/ui/barcode_wedge_filter.h"
#include "categories/categories_fixture.h"
#include "categories/ui/categorie_actions_opener.h"
#include "categories/ui/categorie_actions_sheet.h"
#include "categories/ui/produit_selection_dialog.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/write_guard_service.h"
#include "support/render_check.h"
#include "ui/bottom_sheet.h"
#include "ui/modal_overlay.h"
#include "ui/tap_widgets.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QCheckBox>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::Map;
using docdb::Value;

namespace {
// Stands in for real navigation by noting what was asked for. Only push() stores arguments;
// replaceAll() and pushOpening() add a name alone, so pushed[i] and args[i] match only while a
// test goes through push().
struct RecordingNav : Navigator {
    QStringList pushed;
    std::vector<Map> args;
    void push(const QString& route, const Map& a) override {
        pushed << route;
        args.push_back(a);
    }
    void replaceAll(const QString& route, const Map&) override { pushed << "replace:" + route; }
    void back() override {}
    void pushOpening(ScreenOpening opening) override { pushed << opening.name; }
};

class CategorieActionsSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        testui::installTheme();
        window.resize(renders::desktop);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // Sheets can lie on top of each other, so they are closed one by one until closeTop() finds
    // none, settling in between to let each closing finish. The locale is static and would
    // otherwise carry over into the next test.
    void TearDown() override {
        while (ModalOverlay::closeTop(QVariant(), &window)) settle();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // Runs queued events and the world's clock in turn, so work started by one step can be picked
    // up by the next. The default of 30 rounds at 20 ms moves that clock by 600 ms; the closing
    // wait gives 5 ms of real time to timers that don't follow it.
    void settle(int rounds = 30) {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            w.cw.world.clock.advance(20);
        }
        QTest::qWait(5);
    }
    // Writes products p1 to pn in category c1. VAT is on for even numbers only: with n = 3, p2
    // starts with true while p1 and p3 start with false, which the selection test relies on.
    void seed(int n) {
        for (int i = 1; i <= n; ++i)
            w.cw.put(QStringLiteral("produits/p%1").arg(i),
                     Map{{K::nom, QStringLiteral("Article %1").arg(i)}, {K::prixVente, 1500 * i}, {K::tva, i % 2 == 0},
                         {K::categorie, Map{{"id", "c1"}, {"nom", "BOISSONS"}, {"boutique", Map{{"id", "b1"}}}}}});
    }
    static Categorie categorie() { return Categorie::fromJson("c1", Map{{"nom", "BOISSONS"}, {"boutique", Map{{"id", "b1"}}}}); }
    // The rate of 0.18 is what the texts further down show as 18 %. An empty type keeps the
    // activity the world's shop already has.
    static Boutique shop(const QString& type = {}) {
        Boutique b = CategoriesWorld::shop();
        b.tva = 0.18;
        if (!type.isEmpty()) b.typeActivite = type;
        return b;
    }
    // Settles first so that no half-finished animation is drawn. Both checks are EXPECTs, so one
    // bad picture doesn't stop the remaining ones, and the name and tag tell which one failed.
    void shoot(const QString& name, const renders::Expect& expect, const QString& tag) {
        settle();
        EXPECT_TRUE(window.grab().save(renders::renderDir("categories") + "/" + name + "_" + tag + ".png"));
        EXPECT_EQ(renders::findingsIn(&window, expect), "") << name.toStdString() << " " << tag.toStdString();
    }
    // Null when no overlay is open and also when the topmost one isn't a BottomSheet, so a test
    // can use it to check that a sheet has gone.
    BottomSheet* top() { return qobject_cast<BottomSheet*>(ModalOverlay::top(&window)); }

    // The order matters: the toasts, the wedge filter and the opener are built from members
    // declared above them, and destruction runs the other way, so the opener goes before the
    // window and navigator it was given.
    CategoriesWorld w;
    ToastCenter toasts{w.cw.world.clock};
    QWidget window;
    RecordingNav nav;
    BarcodeWedgeFilter wedge{w.cw.world.clock};
    CategorieActionsOpener opener{CategorieActionsContext{w.cw.session, w.cw.db(), w.cw.world.guard(), nav, wedge, &window, w.cw.images, toasts}};
};
}  // namespace

TEST_F(CategorieActionsSheetTest, OpensOnTheFirstPageAndATileClosesThenActs) {
    int prices = 0;
    CategorieActionsSheet* s = opener.open(categorie(), shop("Restauration"), [&] { ++prices; }, {});
    settle();
    EXPECT_TRUE(top()->findChild<QWidget*>("add_articles"));
    EXPECT_TRUE(top()->findChild<QWidget*>("manage_kitchen_pass"));
    // The price tile is looked up after moving to the second page; pages count from zero.
    s->state().setPage(1);
    settle();
    ASSERT_TRUE(top()->findChild<QWidget*>("update_prices"));
    // The click is sent to the ink well inside the tile, the widget that handles the tap, not to
    // the named tile around it.
    QTest::mouseClick(top()->findChild<QWidget*>("update_prices")->findChild<DebouncedInkWell*>(), Qt::LeftButton);
    settle();
    // One tap must give exactly one call, and the sheet must be gone by then.
    EXPECT_EQ(prices, 1);
    EXPECT_FALSE(top());
    // Opened again: the first page.
    CategorieActionsSheet* again = opener.open(categorie(), shop(), {}, {});
    settle();
    EXPECT_EQ(again->state().page(), 0);
    EXPECT_TRUE(top()->findChild<QWidget*>("stock_entry"));
}

TEST_F(CategorieActionsSheetTest, TheExitOpensTheMovementFormWithEveryProduct) {
    seed(2);
    CategorieActionsSheet* s = opener.open(categorie(), shop(), {}, {});
    settle();
    // The entry action must not push a route, which leaves the list empty, so the exit's route is
    // the only one recorded and its arguments sit at index 0.
    s->state().run(CategorieActionsState::Action::stockEntry);
    settle();
    EXPECT_TRUE(nav.pushed.isEmpty());
    s->state().run(CategorieActionsState::Action::stockExit);
    settle();
    // This is an ASSERT because reading args[0] below needs at least one recorded push.
    ASSERT_EQ(nav.pushed, QStringList{"create_mouvement"});
    const Map request = nav.args[0].value("request").toMap();
    EXPECT_EQ(request.value("type_mouvement"), Value("Sortie de stock"));
    // Two products were seeded and nobody ticked any, so two articles means the whole category was
    // taken along.
    EXPECT_EQ(request.value("articles").toArray().size(), 2u);
}

TEST_F(CategorieActionsSheetTest, TheSelectionDialogTicksAndWrites) {
    seed(3);
    // The sheet is opened only for its state, which loads the products; it is closed again so that
    // the dialog is the one overlay on the window.
    auto products = await(opener.open(categorie(), shop(), {}, {})->state().load());
    ModalOverlay::closeTop(QVariant(), &window);
    ProduitSelectionDialog* d = ProduitSelectionDialog::open(CategorieSwitch::tva, products, shop(), opener.writer(), w.cw.images, toasts, &window);
    settle();
    EXPECT_FALSE(d->enableButton()->isEnabled());
    // An item view gets its mouse events through the viewport, so the click goes there, at the
    // centre of the row's rectangle.
    QTest::mouseClick(d->list()->viewport(), Qt::LeftButton, {}, d->list()->visualRect(d->list()->model()->index(0, 0)).center());
    settle();
    EXPECT_EQ(d->state().selected(), QStringList{"p1"});
    EXPECT_TRUE(d->enableButton()->isEnabled());
    d->selectAllBox()->click();
    settle();
    EXPECT_EQ(d->state().selected().size(), 3);
    // A second click on the box clears the whole selection, which leaves the next row click as the
    // only tick.
    d->selectAllBox()->click();
    EXPECT_TRUE(d->state().selected().isEmpty());
    QTest::mouseClick(d->list()->viewport(), Qt::LeftButton, {}, d->list()->visualRect(d->list()->model()->index(2, 0)).center());
    settle();
    // The sheet may be deleted once it closes, so a QPointer is kept: a null pointer and a sheet
    // that is no longer open both count as closed.
    QPointer<BottomSheet> sheet = d->sheet();
    d->enableButton()->click();
    settle();
    // Both products started with false. Only the ticked p3 may turn true; p1 proves that unticked
    // rows are not written.
    EXPECT_EQ(w.cw.data("produits/p3").value(K::tva), Value(true));
    EXPECT_EQ(w.cw.data("produits/p1").value(K::tva), Value(false));
    EXPECT_TRUE(!sheet || !sheet->isOpen());
}

TEST_F(CategorieActionsSheetTest, Renders) {
    seed(6);
    // Loaded once and handed to the dialog in each pass below.
    auto products = await(opener.open(categorie(), shop(), {}, {})->state().load());
    ModalOverlay::closeTop(QVariant(), &window);
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, QSize(390, 844)}) {
            window.resize(size);
            settle();
            const QString tag = locale + "_" + QString::number(size.width());
            CategorieActionsSheet* s = opener.open(categorie(), shop("Restauration"), {}, {});
            shoot("actions_page0", {{tr("category_quick_actions"), "BOISSONS", tr("stock_entry")}, {"actionPageTabs", "manage_kitchen_pass"}, {}},
                  tag);
            s->state().setPage(1);
            shoot("actions_page1", {{tr("update_prices"), tr("select_category_image")}, {"set_barcodes"}, {}}, tag);
            ModalOverlay::closeTop(QVariant(), &window);
            settle();
            // No category is passed here: the opener still uses the one from the open() above,
            // which is why the sheet can name BOISSONS. The category line and the button text are
            // literals, expected unchanged in both languages.
            for (const CategorieSwitch which : {CategorieSwitch::tva, CategorieSwitch::passageCuisine, CategorieSwitch::suiviStock}) {
                opener.openSwitchSheet(which);
                shoot(QStringLiteral("actions_switch_%1").arg(int(which)),
                      {{CategorieSwitches::texts(which).sheetTitle, "Catégorie: BOISSONS", "Sélectionner des articles"},
                       {"enableAll", "disableAll", "sheetInformation"},
                       {}},
                      tag);
                ModalOverlay::closeTop(QVariant(), &window);
                settle();
            }
            EXPECT_EQ(CategorieSwitches::information(CategorieSwitch::tva, shop()), "Taux de TVA configuré: 18 %");
            opener.openBarcodeSheet();
            shoot("actions_barcodes", {{"Gestion des codes-barres", "Scanner des codes-barres"}, {"scanBarcodes", "manageBarcodes"}, {}},
                  tag);
            ModalOverlay::closeTop(QVariant(), &window);
            settle();
            ProduitSelectionDialog* d = ProduitSelectionDialog::open(CategorieSwitch::tva, products, shop(), opener.writer(), w.cw.images, toasts, &window);
            // Ticked through the state instead of by clicks, to get the count of 2 out of the 6
            // seeded products.
            d->state().toggle("p1");
            d->state().toggle("p2");
            shoot("selection_dialog", {{"Sélectionner des articles", "6 articles disponibles", "TVA configurée: 18 %",
                                        "2 articles sélectionnés", "Activer TVA"},
                                       {"selectionProducts", "selectAll"},
                                       {}},
                  tag);
            ModalOverlay::closeTop(QVariant(), &window);
            settle();
        }
    }
}
