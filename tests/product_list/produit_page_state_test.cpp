/*
 * Drives the state behind the product page against a test database, without widgets. A test puts
 * records in, opens the state, changes a filter, the search, the mode or the signed-in role, and
 * lets pending work run before it reads the rows back. Opening already starts the list's query, so
 * faults must be set up before it. Pages the state opens land in a navigator whose arguments the
 * tests read, and one of them goes on into the real editor to prove that both ends agree on the
 * record.
 */
#include "product_list/produit_page_state.h"

#include "catalogue/catalogue_world.h"
#include "product_list/produit_list_fixture.h"
#include "catalogue/editor/editor_fixture.h"
#include "catalogue/produit_detail_args.h"
#include "catalogue/produit_editor_args.h"
#include "catalogue/produit_filters.h"
#include "foundation/local_keys.h"
#include "foundation/search_terms.h"
#include "platform/key_value_store.h"
#include "session/session_user_source.h"
#include "support/faulty_client.h"
#include "support/wait_until.h"

#include <QTest>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;
using View = ProduitPageState::View;

namespace {


// Members are built in declaration order, so the catalogue world has to come before the session
// reference taken from it. Tests declare this world before the state they open, which destroys the
// state first, while the database and navigator it was given still exist.
struct PageWorld {
    explicit PageWorld(TestWorld::Options o = {}) : cw(o) {}
    CatalogueWorld cw;
    PageNavigator nav;
    const LocalSessionUserSource& session = cw.world.session();

    Boutique shop() const { return Boutique::fromJson("b1", Map{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "e1"}}}, {"type_activite", "Commerce générale"}}); }
    std::unique_ptr<ProduitPageState> open() {
        auto s = std::make_unique<ProduitPageState>(shop(), nav, ProduitPageSources{TestWorld::kv(), cw.world.clock, session, cw.db(), cw.images, cw.guard(), cw.world.http()});
        // Lets the list's first answer arrive before the state is returned, so that a test can
        // check rows or a failure straight after open().
        CatalogueWorld::spin();
        return s;
    }
    // Ids come out in row order, so comparing them with a list checks the sorting as well as the
    // selection.
    QStringList shown(const ProduitPageState& s) const {
        QStringList out;
        for (int r = 0; r < s.list()->rowCount(); ++r) out << s.list()->document(r).id();
        return out;
    }
};

}  // namespace

TEST(ProduitPageState, TheStoredModeOpensAndAPhoneKeepsTheListForGood) {
    PageWorld w;
    auto s = w.open();
    EXPECT_EQ(s->view(), View::table) << "no stored mode opens the table";
    s->toggleView();
    EXPECT_EQ(s->view(), View::grid);
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeArticle), Value("grid"));
    // A second state reads the mode from the same key-value store, which shows that the toggle
    // wrote it there and did not just keep it in the first state.
    EXPECT_EQ(w.open()->view(), View::grid) << "the next opening shows the grid";

    // Connected after the switch from table to grid, so that one is not counted. Of the three
    // calls that follow, the move to the phone layout is the one that may replace the list:
    // widening and toggling must not.
    int replaced = 0;
    QObject::connect(s.get(), &ProduitPageState::listReplaced, [&] { ++replaced; });
    s->layoutFor(true);
    EXPECT_EQ(s->view(), View::list);
    EXPECT_TRUE(s->isListViewMobileOnly());
    s->layoutFor(false);
    EXPECT_EQ(s->view(), View::list) << "widening keeps the list";
    s->toggleView();
    EXPECT_EQ(s->view(), View::list);
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeArticle), Value("grid")) << "the stored mode is left alone";
    EXPECT_EQ(replaced, 1);
}

TEST(ProduitPageState, TheQueryRestartsOnAFilterChangeOnlyAndResetKeepsTheSearch) {
    PageWorld w;
    w.cw.put("categories/c1", Map{{"nom", "Divers"}, {"boutique", Map{{"id", "b1"}}}});
    w.cw.put("produits/riz", inShop("Riz blanc", {{K::suivreStock, true}, {K::stock, 4}}));
    w.cw.put("produits/lait", inShop("Lait", {{K::suivreStock, true}, {K::stock, 40}}));
    auto s = w.open();
    s->loadCategories();
    CatalogueWorld::spin();
    // The category has to be loaded before it is chosen, because a choice that is not among the
    // loaded ones is cleared, as the end of this test shows.
    ASSERT_EQ(s->categories().size(), 1);
    int queries = 0;
    QObject::connect(s.get(), &ProduitPageState::queryChanged, [&] { ++queries; });
    s->setSearch("ri");
    s->setSearch("ri");  // the same text is no change
    s->setCategorie(QStringLiteral("c1"));
    s->setStockFilter(ProduitFilters::stockAlert);
    s->setStockFilter(QStringLiteral("not_a_filter"));  // clears it
    s->setStockFilter(ProduitFilters::stockAlert);
    // The first "ri" is 1, its repeat adds nothing, the category makes 2, the stock filter 3,
    // clearing it by an unknown name 4, and setting it again 5.
    EXPECT_EQ(queries, 5);
    CatalogueWorld::spin();
    EXPECT_EQ(w.shown(*s), QStringList{"riz"});
    s->resetForm();
    EXPECT_FALSE(s->categorie());
    EXPECT_FALSE(s->stockFilter());
    EXPECT_EQ(s->search(), "ri");
    // A category id no longer loaded clears the choice.
    s->setCategorie(QStringLiteral("gone"));
    EXPECT_FALSE(s->categorie());
}

TEST(ProduitPageState, BelowCriticalThresholdShowsMatchesFoundOnlyOnTheThirdPage) {
    PageWorld w;
    // The query runs in threshold order: the 20 above their threshold of 1 fill the first two pages.
    for (int i = 0; i < 20; ++i)
        w.cw.put(QStringLiteral("produits/a%1").arg(i, 2, 10, QLatin1Char('0')),
                 inShop("Huile", {{K::suivreStock, true}, {K::stock, 9}, {K::seuilCritique, 1}}));
    // Stock 5 at threshold 5 and stock 1 at threshold 6 both match, and their higher thresholds
    // sort them behind the twenty that do not. With ten to a page they are out of reach of the
    // first two pages.
    w.cw.put("produits/z1", inShop("Sel", {{K::suivreStock, true}, {K::stock, 5}, {K::seuilCritique, 5}}));
    w.cw.put("produits/z2", inShop("Poivre", {{K::suivreStock, true}, {K::stock, 1}, {K::seuilCritique, 6}}));
    auto s = w.open();
    s->setStockFilter(ProduitFilters::belowCriticalThreshold);
    CatalogueWorld::spin();
    // The test never asks for more rows. The state has to read on by itself, or the user would
    // face an empty list although matches exist further on.
    EXPECT_EQ(w.shown(*s), (QStringList{"z1", "z2"}));
    EXPECT_EQ(s->list()->status(), QueryListModel::Status::ready);
    EXPECT_GE(s->list()->limit(), 30) << "read on to the third page by itself";

    // Matches none: the list ends empty once the query is exhausted.
    w.cw.put("produits/z1", inShop("Sel", {{K::suivreStock, true}, {K::stock, 6}, {K::seuilCritique, 5}}));
    // Now 6 is above 5 and 7 above 6, so both rows must leave while the state stays open.
    w.cw.put("produits/z2", inShop("Poivre", {{K::suivreStock, true}, {K::stock, 7}, {K::seuilCritique, 6}}));
    CatalogueWorld::spin();
    EXPECT_TRUE(w.shown(*s).isEmpty());
    // Records still come back from the query, but none passes the threshold check. The status must
    // follow the rows shown, not the records read.
    EXPECT_EQ(s->list()->status(), QueryListModel::Status::empty);
}

TEST(ProduitPageState, ARefusedQueryFailsTheList) {
    TestWorld::Options o;
    o.faulty = true;
    PageWorld w(o);
    // Set before open(), because the query that is to be refused starts there.
    w.cw.world.faulty->failWith(docdb::FaultyClient::Kind::Listen, docdb::Error(docdb::Code::PermissionDenied, "refused"), false, 1);
    auto s = w.open();
    EXPECT_EQ(s->list()->status(), QueryListModel::Status::failed);
    s->list()->retry();
    CatalogueWorld::spin();
    // The retry gets through, and with no product stored the proper end is empty, not failed or
    // ready.
    EXPECT_EQ(s->list()->status(), QueryListModel::Status::empty);
}

TEST(ProduitPageState, OperationsAskTheirRightsAndADeletedProductLeaves) {
    PageWorld w;
    w.cw.put("produits/riz", inShop("Riz blanc"));
    w.cw.put("produits/lait", inShop("Lait"));
    w.cw.signInAs(QStringLiteral("Collaborateur"));
    auto s = w.open();
    ASSERT_EQ(s->list()->rowCount(), 2);
    // A copy, so it stays usable for the later calls when rows have moved or gone.
    const Produit p = *s->produitAt(0);
    EXPECT_FALSE(s->viewer().canEdit);
    EXPECT_FALSE(s->viewer().canDelete);
    EXPECT_FALSE(s->openEditor(p));
    EXPECT_FALSE(s->openCreate());
    EXPECT_FALSE(s->deleteProduit(p));
    s->openDetail(p);
    // One page, the detail: the refused editor and create calls above pushed nothing.
    ASSERT_EQ(w.nav.pages.size(), 1u);
    const auto* detail = w.nav.pages[0].routeArgs<ProduitDetailArgs>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->produit.id, p.id);

    // The role changes while the state is open. The same object must then answer by the new role,
    // so rights cannot be fixed once at opening.
    w.cw.signInAs(QStringLiteral("Manager"));  // may edit, not delete
    EXPECT_TRUE(s->openEditor(p));
    EXPECT_FALSE(s->deleteProduit(p));
    EXPECT_TRUE(w.cw.exists("produits/" + p.id));

    // Deleted from another screen or device: the row leaves the list.
    await(w.cw.db().doc("produits/lait").remove());
    CatalogueWorld::spin();
    EXPECT_EQ(w.shown(*s), QStringList{"riz"});
    w.cw.signInAs(std::nullopt);
    // With "lait" gone, row 0 is "riz". No role means full rights, so this time the delete is
    // accepted, and the record and its row are checked once the pending work has run.
    EXPECT_TRUE(s->deleteProduit(*s->produitAt(0)));
    CatalogueWorld::spin();
    EXPECT_FALSE(w.cw.exists("produits/riz"));
    EXPECT_TRUE(w.shown(*s).isEmpty());
}

TEST(ProduitPageState, TheEditActionOpensTheEditorOnThatProductAndItsSaveWritesIt) {
    EditorWorld w;
    w.putCategory("c1", "Divers");
    w.cw.put("produits/p1", Map{{K::nom, "Savon"}, {K::suivreStock, true}, {K::stock, 7}, {K::prixVente, 1000},
                                {K::categorie, Map{{"id", "c1"}, {"nom", "Divers"}, {"boutique", Map{{"id", "b1"}}}}}});
    PageNavigator nav;
    const LocalSessionUserSource& session = w.cw.world.session();
    // The state is built by hand on the editor world's own sources, so the list and the editor
    // work on one database.
    ProduitPageState s(w.shop(), nav, ProduitPageSources{TestWorld::kv(), w.cw.world.clock, session, w.cw.db(), w.cw.images, w.cw.guard(), w.cw.world.http()});
    CatalogueWorld::spin();
    ASSERT_EQ(s.list()->rowCount(), 1);
    ASSERT_TRUE(s.openEditor(*s.produitAt(0)));
    ASSERT_EQ(nav.pages.size(), 1u);
    EXPECT_EQ(nav.pages[0].name, CatalogueRoutes::produitEditor);
    const auto* args = nav.pages[0].routeArgs<ProduitEditorArgs>();
    ASSERT_TRUE(args);
    ASSERT_FALSE(args->isNew());
    EXPECT_EQ(args->produit->id, "p1");

    // The editor gets the very arguments the page pushed. Were the product missing from them, the
    // save would have no record to go back to.
    auto& editor = w.open(*args);
    // The price is typed with a space between thousands and must be stored as the number 1500.
    editor.setText(ProduitEditorState::prixVente, "1 500");
    w.run(editor.save());
    EXPECT_EQ(w.cw.data("produits/p1").value(K::prixVente), Value(1500));
    EXPECT_EQ(w.products().size(), 1u) << "the same product, not a second one";
}

// A code typed or scanned into the search finds its product in each of the code's written forms,
// as the till's scan does; a text that only looks like one is searched by name.
TEST(ProduitPageState, ASearchByBarcodeFindsTheProductInEachOfItsForms) {
    PageWorld w;
    w.cw.put("produits/lait", inShop("Lait", {{K::codeBarres, Array{Value("0036000291452")}}}));
    w.cw.put("produits/livre", inShop("Livre", {{K::codeBarres, Array{Value("9782070368228")}}}));
    // An older record holds its one code as the whole field.
    w.cw.put("produits/vieux", inShop("Vieux savon", {{K::codeBarres, "3017620422003"}}));
    w.cw.put("produits/coca", inShop("Coca 33cl"));
    struct Case {
        QString search;
        QStringList shown;
        bool byBarcode;
    };
    // The 12 digits of the UPC-A become the stored code with a 0 in front. The ISBN-10 drops its
    // final X, takes 978 in front and gets a new check digit, 8, which gives 9782070368228.
    // Hyphens are ignored. In the last case the check digit should be 2, so 3 makes it plain text,
    // and no name holds it.
    const std::vector<Case> cases = {
        {"0036000291452", {"lait"}, true},   // EAN-13
        {"036000291452", {"lait"}, true},    // its UPC-A
        {"9782070368228", {"livre"}, true},  // a book's EAN-13
        {"207036822X", {"livre"}, true},     // its ISBN-10
        {"978-2-07-036822-8", {"livre"}, true},
        {"3017620422003", {"vieux"}, true},
        {"33cl", {"coca"}, false},  // a digit, no product holding it: the name's terms
        {"lait", {"lait"}, false},
        {"0036000291453", {}, false},  // a wrong check digit is no code
    };
    auto s = w.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        s->setSearch(c.search);
        // One state serves all cases, so the rows of the previous search are still there at first.
        // Waiting for all three conditions keeps those old rows from being compared with the new
        // case.
        ASSERT_TRUE(waitUntil([&] { return !s->searchPending() && s->list()->isLoaded() && !s->list()->answering(); }, "the search's answer"));
        EXPECT_EQ(w.shown(*s), c.shown);
        EXPECT_EQ(s->searchByBarcode(), c.byBarcode);
        // Holds for the search without a result too: narrowed tells that a search is set, not that
        // it found something.
        EXPECT_TRUE(s->narrowed());
    }
    s->setSearch("");
    EXPECT_FALSE(s->narrowed());
}
