/*
 * Drives a real ProduitPage with simulated clicks, keys and resizes, then checks its state, its
 * list view, the routes collected by the navigator and the stored documents. The fixture owns the
 * test world and the page's collaborators, while a test owns its page as a local, so the page goes
 * away first. An action posts work to the event loop, so tests settle or wait before they read a
 * result. The stored view choice and the signed-in user shape what a page shows, so they are set
 * before the page is built. The render tests also save pictures and ask renders::findingsIn for
 * faults, where an empty answer means none.
 */
#include "product_list/ui/produit_page.h"

#include "catalogue/catalogue_world.h"
#include "product_list/produit_list_fixture.h"
#include "catalogue/produit_detail_args.h"
#include "catalogue/produit_editor_args.h"
#include "catalogue/produit_filters.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/navigator.h"
#include "foundation/search_terms.h"
#include "foundation/write_guard_service.h"
#include "platform/key_value_store.h"
#include "product_list/ui/produit_list_view.h"
#include "session/session_user_source.h"
#include "support/faulty_client.h"
#include "support/render_check.h"
#include "ui/modal_overlay.h"
#include "ui/model_status_view.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"
#include "support/wait_until.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
namespace P = ProduitListPaint;
using docdb::Array;
using docdb::Map;
using docdb::Value;
using View = ProduitPageState::View;

namespace {


// Common ground for the page tests: a catalogue world, a navigator and a toast centre, with
// helpers that open a page and reach into its painted rows. The rows' buttons are not widgets, so
// tests find them through the rectangles the delegate gives.
class ProduitPageTest : public ::testing::Test {
protected:
    // The options come in through the constructor because cw is built from them before any test
    // body or SetUp runs.
    explicit ProduitPageTest(TestWorld::Options o = {}) : cw(o) {}
    void SetUp() override { testui::installTheme(); }
    void TearDown() override {
        // Overlays can be stacked, so closing goes on until closeTop() reports that there was none
        // left.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        // The locale is set through a static call and the render loops can end on another
        // language, so it is put back for the next test.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // The default argument is evaluated where settle() is called, so settlePosted() receives the
    // test's own line and not this wrapper's.
    static void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
    // The shop id b1 is the one category c1 carries in putCatalogue(), which ties the page to that
    // category.
    Boutique shop() const {
        return Boutique::fromJson("b1", Map{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "e1"}}}, {"type_activite", "Commerce générale"}, {"suivre_peremption", true}});
    }
    // Opens a page at a given size and returns it with its first query already settled. The size
    // is set before show(), so the page comes up directly in the layout for that width. A test
    // that must act before the first answer has to build the page itself.
    std::unique_ptr<ProduitPage> page(QSize size) {
        auto p = std::make_unique<ProduitPage>(shop(), false, nav, ProduitPageSources{TestWorld::kv(), cw.world.clock, session, cw.db(), cw.images, cw.guard(), cw.world.http()}, toasts);
        p->resize(size);
        p->show();
        QApplication::setActiveWindow(p.get());
        settle();
        return p;
    }
    // Five products and one category. Tests count on these numbers: five rows unfiltered, four
    // after one deletion, one entry among the categories.
    void putCatalogue() {
        cw.put("categories/c1", Map{{"nom", "Boissons"}, {"boutique", Map{{"id", "b1"}}}});
        // Stock 3 with a critical threshold of 3 puts this product exactly on the limit, the
        // boundary case for the stock alert filter.
        cw.put("produits/p1", inShop("Riz blanc parfumé 25 kg", {{K::suivreStock, true}, {K::stock, 3}, {K::seuilCritique, 3},
                                                               {K::prixVente, 185000}, {K::prixAchat, 160000}}));
        cw.put("produits/p2", inShop("Huile", {{K::suivreStock, true}, {K::suivrePeremption, true}, {K::stock, 12},
                                               {K::prochainePeremption, "2026-01-11"}, {K::prixVente, 25000}, {K::prixAchat, 21000}}));
        cw.put("produits/p3", inShop("Lait", {{K::suivreStock, true}, {K::suivrePeremption, true}, {K::stock, 40}, {K::stockDefaut, 2},
                                              {K::prochainePeremption, "2026-02-01"}, {K::prixVente, 9000}}));
        // No stock tracking and a price of zero, the barest product of the set.
        cw.put("produits/p4", inShop("Sachet", {{K::prixVente, 0}, {K::stockDefaut, 2}}, ""));
        // Nothing left under a threshold of 5. The search test also relies on this name to have a
        // match that the stock filter then removes.
        cw.put("produits/p5", inShop("Sucre", {{K::suivreStock, true}, {K::stock, 0}, {K::seuilCritique, 5}, {K::prixVente, 12000}}));
    }
    // The middle of a button of a row, or of the row itself for Hit::none.
    static void tap(ProduitPage& p, int row, P::Hit hit) {
        QListView* list = p.listView()->list();
        const QRect rect = list->visualRect(p.state().list()->index(row));
        QPoint at = rect.center();
        // The row's middle stays the target unless the delegate lists the wanted button. Asking
        // for a button the row does not have therefore clicks the row itself, just as Hit::none
        // does.
        for (const auto& [h, r] : p.listView()->delegate()->buttonsOf(rect))
            if (h == hit) at = r.center();
        // visualRect() answers in viewport coordinates, so the click has to go to the viewport and
        // not to the list widget.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    // The buttons a row offers, in the delegate's order. Callers compare whole lists, so a changed
    // order fails as much as a missing button.
    static QList<P::Hit> hitsOf(ProduitPage& p, int row) {
        QList<P::Hit> out;
        const QRect rect = p.listView()->list()->visualRect(p.state().list()->index(row));
        for (const auto& [h, r] : p.listView()->delegate()->buttonsOf(rect)) out << h;
        return out;
    }

    // Must stay the first member: members are built in declaration order, and toasts and session
    // both take references from this world.
    CatalogueWorld cw;
    ToastCenter toasts{cw.world.clock};
    PageNavigator nav;
    const LocalSessionUserSource& session = cw.world.session();
};

// The same fixture over a world whose client can be told to fail, reached through cw.world.faulty.
class ProduitPageFailing : public ProduitPageTest {
protected:
    // Static because it supplies the base class's constructor argument, at a time when no member
    // of this object exists yet.
    static TestWorld::Options faulty() {
        TestWorld::Options o;
        o.faulty = true;
        return o;
    }
    ProduitPageFailing() : ProduitPageTest(faulty()) {}
};

}  // namespace

// Walks one page through the widths 900, 1500, 390 and 1280, and separates two things: the view on
// screen, which a narrow width changes, and the stored choice, which it leaves alone.
TEST_F(ProduitPageTest, TheTableOpensWideScrollsSidewaysAndAPhoneKeepsTheList) {
    putCatalogue();
    auto p = page({900, 800});
    ASSERT_EQ(p->listView()->view(), View::table);
    EXPECT_TRUE(p->viewToggle()->isVisible());
    // An assertion that stops the test, since the next lines dereference this scroll area.
    ASSERT_TRUE(p->listView()->sideways());
    EXPECT_GT(p->listView()->sideways()->horizontalScrollBar()->maximum(), 0) << "900 wide scrolls a 1280 table";
    p->resize(1500, 800);
    settle();
    EXPECT_EQ(p->listView()->sideways()->horizontalScrollBar()->maximum(), 0) << "1500 wide: the table fills it";
    EXPECT_EQ(p->state().list()->rowCount(), 5);

    QTest::mouseClick(p->viewToggle(), Qt::LeftButton);
    settle();
    EXPECT_EQ(p->listView()->view(), View::grid);
    // The click on the toggle stores the choice as well as showing it. The last check of this test
    // reads the same key again.
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeArticle), Value("grid"));
    EXPECT_EQ(p->listView()->columns(), 6);

    // At phone width the list replaces the grid and the toggle is hidden, so the user has no way
    // to pick another view there.
    p->resize(390, 800);
    settle();
    EXPECT_EQ(p->listView()->view(), View::list);
    EXPECT_FALSE(p->viewToggle()->isVisible());
    p->resize(1280, 800);
    settle();
    EXPECT_EQ(p->listView()->view(), View::list) << "widened again, the list stays";
    // The forced list was not written over the user's own choice, so the key still holds the grid.
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeArticle), Value("grid"));
}

// A window taller than a page of rows: the list's first answer fills it, no second page is
// asked before the table shows.
TEST_F(ProduitPageTest, ATallTableIsFilledByTheFirstAnswer) {
    // Two digits with a leading zero, t00 to t29, keep the text order equal to the number order.
    // Without the zero, 10 would sort before 2.
    for (int i = 0; i < 30; ++i)
        cw.put(QStringLiteral("produits/t%1").arg(i, 2, 10, QLatin1Char('0')), inShop(QStringLiteral("Article %1").arg(i, 2, 10, QLatin1Char('0'))));
    TestWorld::kv().write(LocalKeys::viewTypeArticle, QStringLiteral("table"));
    // Built by hand instead of through page(), which settles before it returns: the counter below
    // has to be connected before the first answer arrives.
    auto p = std::make_unique<ProduitPage>(shop(), false, nav, ProduitPageSources{TestWorld::kv(), cw.world.clock, session, cw.db(), cw.images, cw.guard(), cw.world.http()}, toasts);
    int answers = 0;
    QObject::connect(p->state().list(), &QueryListModel::snapshotApplied, [&answers] { ++answers; });
    p->resize(1280, 1400);
    p->show();
    settle();
    ASSERT_EQ(p->statusView()->shown(), ModelStatusView::Shown::content);
    // Division rounded up, so a partly visible row counts: a viewport of ten rows and one pixel
    // gives 11.
    const int shownRows = (p->listView()->list()->viewport()->height() + P::kRowHeight - 1) / P::kRowHeight;
    // Guards the test's own premise. If one page of rows filled the view, a single answer would
    // prove nothing.
    ASSERT_GT(shownRows, ProduitListRules::kRowsPage) << "taller than a page";
    EXPECT_GT(p->state().list()->rowCount(), shownRows) << "a row held past the view";
    // A first answer of one page followed by a larger one would count 2 here.
    EXPECT_EQ(answers, 1);
}

// The search is typed while the category and the stock filter are set on the state, so the test
// also covers the drop-downs following a change they did not start.
TEST_F(ProduitPageTest, TheClearButtonClearsBothDropDownsAndKeepsTheSearch) {
    putCatalogue();
    auto p = page(renders::desktop);
    ASSERT_EQ(p->state().categories().size(), 1);
    auto* search = p->findChild<QLineEdit*>("search");
    ASSERT_TRUE(search);
    QTest::keyClicks(search, "ri");
    p->state().setCategorie(QStringLiteral("c1"));
    p->state().setStockFilter(ProduitFilters::stockAlert);
    settle();
    EXPECT_EQ(p->findChild<QComboBox*>("filtre")->currentData().toString(), ProduitFilters::stockAlert);
    // Of the five names only "Riz blanc parfumé 25 kg" contains "ri", and its stock of 3 meets its
    // threshold of 3, so one row remains.
    EXPECT_EQ(p->state().list()->rowCount(), 1);
    QTest::mouseClick(p->findChild<QToolButton*>("filtreClear"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(p->state().categorie());
    EXPECT_FALSE(p->state().stockFilter());
    // Index -1 is a combo box with nothing selected. The state and the widgets are checked apart
    // because clearing one does not prove the other.
    EXPECT_EQ(p->findChild<QComboBox*>("filtre")->currentIndex(), -1);
    EXPECT_EQ(p->findChild<QComboBox*>("categorie")->currentIndex(), -1);
    EXPECT_EQ(search->text(), "ri");
    // Both the box and the state must keep the text: a box that still shows "ri" over an
    // unfiltered list would mislead the user.
    EXPECT_EQ(p->state().search(), "ri");
}

TEST_F(ProduitPageTest, TheRowsOpenTheDetailAndTheEditorOnTheirProduct) {
    putCatalogue();
    auto p = page(renders::desktop);
    // The first tap lands on the row's middle and opens the detail, the second on the edit button
    // of another row. The navigator holds the two routes in that order.
    tap(*p, 0, P::Hit::none);
    tap(*p, 1, P::Hit::edit);
    ASSERT_EQ(nav.pages.size(), 2u);
    const auto* detail = nav.pages[0].routeArgs<ProduitDetailArgs>();
    ASSERT_TRUE(detail);
    // Compared with the document at the tapped row and not with a fixed id, so the test does not
    // depend on how the list is sorted.
    EXPECT_EQ(detail->produit.id, p->state().list()->document(0).id());
    const auto* editor = nav.pages[1].routeArgs<ProduitEditorArgs>();
    ASSERT_TRUE(editor && editor->produit);
    EXPECT_EQ(editor->produit->id, p->state().list()->document(1).id());

    tap(*p, 0, P::Hit::remove);
    settle();
    ASSERT_TRUE(ModalOverlay::top(p.get()));
    // Read before the confirmation, because once the product is gone row 0 belongs to another one.
    const QString doomed = p->state().list()->document(0).id();
    // The confirm button is found by its translated label inside the top overlay. If none matched,
    // nothing would be clicked and the checks below would fail.
    for (auto* b : ModalOverlay::top(p.get())->findChildren<QPushButton*>())
        if (b->text() == tr("yes")) b->click();
    settle();
    EXPECT_FALSE(cw.exists("produits/" + doomed));
    EXPECT_EQ(p->state().list()->rowCount(), 4);
}

TEST_F(ProduitPageTest, WithoutTheRightsNoAddButtonAnywhereAndNoDeleteControl) {
    cw.signInAs(QStringLiteral("Manager"));  // may add and edit, not delete
    putCatalogue();
    {
        // The inner block destroys this page before another user signs in, so each page lives
        // under one set of rights.
        auto p = page(renders::desktop);
        EXPECT_TRUE(p->addButton());
        // The whole list is compared, so a remove button would fail the test without being named.
        EXPECT_EQ(hitsOf(*p, 0), (QList<P::Hit>{P::Hit::view, P::Hit::edit}));
        p->state().toggleView();
        settle();
        EXPECT_EQ(hitsOf(*p, 0), QList<P::Hit>{P::Hit::edit});
    }
    cw.signInAs(QStringLiteral("Collaborateur"));
    // Opens on the grid, since toggling the view on the page before stored that choice.
    auto p = page(renders::desktop);
    EXPECT_FALSE(p->addButton());
    EXPECT_TRUE(hitsOf(*p, 0).isEmpty()) << "grid card";
    // Text that matches no product brings up the empty panel, the other place where an add button
    // could appear.
    p->state().setSearch("nothing at all");
    settle();
    ASSERT_EQ(p->statusView()->shown(), ModelStatusView::Shown::empty);
    EXPECT_FALSE(p->findChild<QPushButton*>("emptyAddProduit"));
    // The page is narrowed while the list is empty, and only then is the search cleared, so the
    // rows come back as phone list items.
    p->resize(renders::phone);
    settle();
    p->state().setSearch("");
    settle();
    EXPECT_TRUE(hitsOf(*p, 0).isEmpty()) << "no menu on list items";
}

TEST_F(ProduitPageTest, ThePhoneMenuOffersWhatTheRightsAllow) {
    putCatalogue();
    auto p = page(renders::phone);
    ASSERT_EQ(p->listView()->view(), View::list);
    tap(*p, 0, P::Hit::menu);
    settle();
    ASSERT_TRUE(p->openMenu());
    QStringList entries;
    for (QAction* a : p->openMenu()->actions()) entries << a->data().toString();
    // The entries are recognised by the data of their actions and not by their labels, which
    // change with the locale.
    EXPECT_EQ(entries, (QStringList{"view", "edit", "delete", "barcode"}));
    // Position 1 is "edit" in the list checked just above.
    p->openMenu()->actions().at(1)->trigger();
    ASSERT_EQ(nav.pages.size(), 1u);
    EXPECT_TRUE(nav.pages[0].routeArgs<ProduitEditorArgs>());
}

TEST_F(ProduitPageFailing, ARefusedQueryShowsTheErrorWithARetry) {
    // The refusal has to be in place before page() is called, because page() settles the first
    // query before it returns.
    cw.world.faulty->failWith(docdb::FaultyClient::Kind::Listen, docdb::Error(docdb::Code::PermissionDenied, "refused"), false, 1);
    auto p = page(renders::desktop);
    ASSERT_EQ(p->statusView()->shown(), ModelStatusView::Shown::error);
    EXPECT_TRUE(p->statusView()->retryButton()->isVisible());
    QTest::mouseClick(p->statusView()->retryButton(), Qt::LeftButton);
    settle();
    // No product was put in this world, so a retry that succeeds ends on the empty panel and not
    // on content.
    EXPECT_EQ(p->statusView()->shown(), ModelStatusView::Shown::empty);
}

// Two locales by two sizes make four rounds of three pictures: table, grid and no result on the
// desktop, list, its menu and no result on the phone. The tag in the file name keeps the rounds
// apart.
TEST_F(ProduitPageTest, Renders) {
    putCatalogue();
    const QString dir = renders::renderDir("product_list");
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            // Written again in each round, because the desktop round switches to the grid and that
            // choice is stored.
            TestWorld::kv().write(LocalKeys::viewTypeArticle, QStringLiteral("table"));
            auto p = page(size);
            // Saves a picture and checks the page against what it must show. In the expectation
            // the first list holds texts and the second object names.
            const auto shoot = [&](const QString& name, const renders::Expect& expect) {
                settle();
                EXPECT_TRUE(p->grab().save(dir + "/" + name + "_" + tag + ".png"));
                EXPECT_EQ(renders::findingsIn(p.get(), expect), "") << name.toStdString() << " " << tag.toStdString();
            };
            const QStringList filters{tr("articles_list"), tr("filter_by_category"), tr("filter_by_stock")};
            if (size == renders::desktop) {
                shoot("table", {filters, {"produitsTable", "addProduit"}, {}});
                p->state().toggleView();
                shoot("grid", {filters, {"produitsGrid"}, {}});
            } else {
                shoot("list", {filters, {"produitsList"}, {}});
                tap(*p, 0, P::Hit::menu);
                settle();
                ASSERT_TRUE(p->openMenu());
                // A menu is a window of its own, so a picture of the page would not contain it.
                EXPECT_TRUE(p->openMenu()->grab().save(dir + "/list_menu_" + tag + ".png"));
                p->openMenu()->close();
            }
            // None of the five names contains "aucun", so the list empties while the shop still
            // has products.
            p->state().setSearch("aucun");
            shoot("no_result", {{tr("no_article_found"), tr("no_results_found_for").replace("{term}", "aucun"), tr("clear_filters")},
                                {"produitsNoResult", "addProduit"}, {}});
            p->state().setSearch("");
            settle();
            EXPECT_FALSE(p->addButton()->isHidden());
        }
    }
}

// The invitation to add a first product is for an empty shop; a shop whose products a search
// or a filter leaves out is told there is no result, and the search's cross clears it.
TEST_F(ProduitPageTest, ASearchWithoutResultSaysSoAndItsCrossClearsIt) {
    const QString dir = renders::renderDir("product_list");
    // Waits for a condition instead of settling once, and gives the outcome back so that the
    // caller's assertion stops the test there.
    const auto until = [](const std::function<bool()>& done) { return waitUntil(done, "the list"); };
    // Accepts null, so a panel that was not created counts the same as a hidden one.
    const auto shown = [](QWidget* w) { return w && w->isVisible(); };
    {
        // The shop is still empty for this page. The block ends it before the catalogue is put.
        auto p = page(renders::desktop);
        ASSERT_TRUE(until([&] { return p->statusView()->shown() == ModelStatusView::Shown::empty; }));
        EXPECT_TRUE(shown(p->findChild<QWidget*>("produitsEmpty")));
        EXPECT_FALSE(shown(p->findChild<QWidget*>("produitsNoResult")));
        EXPECT_TRUE(p->addButton()->isHidden()) << "the empty panel's own add button, no floating one over it";
        EXPECT_TRUE(p->grab().save(dir + "/empty_shop.png"));
        EXPECT_EQ(renders::findingsIn(p.get(), {{tr("start_by_adding_first_article"), tr("add_product")}, {"produitsEmpty"}, {}}), "");
    }
    putCatalogue();
    auto p = page(renders::desktop);
    ASSERT_TRUE(until([&] { return p->statusView()->shown() == ModelStatusView::Shown::content; }));
    // Kept as the measure for later: each way of clearing must bring back this same number of
    // rows.
    const int all = p->state().list()->rowCount();
    QLineEdit* edit = p->searchEdit();
    ASSERT_TRUE(edit->isClearButtonEnabled());
    QTest::keyClicks(edit, "zz");
    ASSERT_TRUE(until([&] { return p->statusView()->shown() == ModelStatusView::Shown::empty; }));
    EXPECT_TRUE(shown(p->findChild<QWidget*>("produitsNoResult")));
    EXPECT_FALSE(shown(p->findChild<QWidget*>("produitsEmpty"))) << "the shop has products";
    EXPECT_FALSE(p->addButton()->isHidden());
    EXPECT_EQ(renders::findingsIn(p.get(), {{tr("no_results_found_for").replace("{term}", "zz")}, {"produitsNoResult"}, {}}), "");

    // The cross at the end of the box.
    QToolButton* cross = nullptr;
    // Qt gives no accessor for the button it adds to a line edit, so it is recognised by the
    // object name Qt sets on the clear action.
    for (QToolButton* b : edit->findChildren<QToolButton*>())
        if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String("_q_qlineeditclearaction")) cross = b;
    ASSERT_TRUE(cross);
    EXPECT_TRUE(cross->isVisible());
    QTest::mouseClick(cross, Qt::LeftButton);
    // The text and the state change within the click itself. Only the rows need waiting for.
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(p->state().search(), "");
    ASSERT_TRUE(until([&] { return p->state().list()->rowCount() == all; }));

    // A stock filter that keeps nothing: no result, and its button clears the filters.
    p->state().setStockFilter(ProduitFilters::stockSav);
    p->state().setCategorie(std::nullopt);
    // The catalogue has a product named "Sucre", so the text alone would find a row. It is the
    // stock filter that empties the list.
    QTest::keyClicks(edit, "sucre");
    ASSERT_TRUE(until([&] { return p->statusView()->shown() == ModelStatusView::Shown::empty; }));
    auto* clear = p->findChild<QPushButton*>("clearProduitFilters");
    ASSERT_TRUE(shown(clear));
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(edit->text(), "");
    // One click drops the text and the stock filter together, unlike the clear button beside the
    // drop-downs, which keeps the search.
    EXPECT_FALSE(p->state().narrowed());
    ASSERT_TRUE(until([&] { return p->state().list()->rowCount() == all; }));
}

TEST_F(ProduitPageFailing, RendersTheErrorState) {
    const QString dir = renders::renderDir("product_list");
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            // Armed in each round before the page is built, so that the page's first query is the
            // one refused.
            cw.world.faulty->failWith(docdb::FaultyClient::Kind::Listen, docdb::Error(docdb::Code::PermissionDenied, "refused"));
            auto p = page(size);
            ASSERT_EQ(p->statusView()->shown(), ModelStatusView::Shown::error);
            EXPECT_TRUE(p->grab().save(dir + "/error_" + locale + "_" + QString::number(size.width()) + ".png"));
            EXPECT_EQ(renders::findingsIn(p.get()), "") << locale.toStdString() << size.width();
        }
    }
}

// The bar opens the guide first; the import asks its question and, confirmed, opens the sheet.
TEST_F(ProduitPageTest, TheGuideAndTheImportOpenFromTheBar) {
    // Declared outside the loops, so it outlives the pages that are given it.
    const ExcelService excel(cw.session, cw.db(), cw.world.guard(), cw.world.folder() + "/Documents");
    const QString dir = renders::renderDir("product_list");
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            // The import needs the extra excel argument, which the fixture's page() does not pass,
            // so its steps are repeated here.
            auto p = std::make_unique<ProduitPage>(shop(), false, nav, ProduitPageSources{TestWorld::kv(), cw.world.clock, session, cw.db(), cw.images, cw.guard(), cw.world.http()}, toasts,
                                                   excel);
            p->resize(size);
            p->show();
            QApplication::setActiveWindow(p.get());
            settle();
            ASSERT_TRUE(p->guideButton());
            ASSERT_TRUE(p->importButton());
            // A phone folds the guide, the import and the print into the bar's menu.
            const bool phone = size == renders::phone;
            EXPECT_EQ(p->moreButton()->isVisible(), phone);
            EXPECT_EQ(p->guideButton()->isVisible(), !phone);
            EXPECT_EQ(p->importButton()->isVisible(), !phone);
            QStringList folded;
            // The menu holds the three entries at both sizes. What the width changes is whether
            // its button or the single buttons are visible.
            for (QAction* a : p->moreMenu()->actions()) folded << a->text();
            EXPECT_EQ(folded, QStringList({tr("usage_guide"), tr("import_products"), tr("stock_list_print")}));
            const QList<QToolButton*> bar = p->guideButton()->parentWidget()->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
            // Compares places among the parent's children and not positions on screen, so it also
            // holds on a phone, where both buttons are hidden.
            EXPECT_LT(bar.indexOf(p->guideButton()), bar.indexOf(p->importButton()));
            // click() works on a hidden button too, so the phone round runs the same steps without
            // opening the menu. A simulated mouse click would need the button on screen.
            p->guideButton()->click();
            settle();
            const QString tag = locale + "_" + QString::number(size.width());
            EXPECT_TRUE(p->grab().save(dir + "/guide_" + tag + ".png"));
            EXPECT_EQ(renders::findingsIn(p.get(), {{tr("usage_guide"), tr("article_management"), tr("add_article_guide"),
                                                     tr("barcodes_guide_description")},
                                                    {"produitGuideSheet"}, {}}),
                      "")
                << tag.toStdString();
            ASSERT_EQ(p->findChildren<QWidget*>("guideSection").size(), 7);
            // The guide has to be gone before the import is clicked, so that the question is the
            // only overlay up.
            while (ModalOverlay::closeTop()) {}
            settle();

            p->importButton()->click();
            settle();
            EXPECT_EQ(renders::findingsIn(p.get(), {{tr("import_from_excel_confirmation"), tr("import")}, {}, {}}), "");
            QPushButton* confirm = nullptr;
            // The bar's own import button is a QToolButton and is not among these. The visibility
            // test leaves out hidden buttons with the same label.
            for (QPushButton* b : p->findChildren<QPushButton*>())
                if (b->text() == tr("import") && b->isVisible()) confirm = b;
            ASSERT_TRUE(confirm);
            confirm->click();
            settle();
            EXPECT_TRUE(p->findChild<QWidget*>("produitImportSheet"));
            while (ModalOverlay::closeTop()) {}
            settle();
        }
    }
}
