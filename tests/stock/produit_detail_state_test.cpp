/*
 * Exercises the product detail logic at two levels: the ProduitDetailRules functions are called
 * directly on products built from maps, and a live ProduitDetailState is run over a test world's
 * document store. The fixture's open() writes produits/p1, builds the state from the same fields
 * and lets posted work settle, so a test starts with both in agreement. From there data goes both
 * ways: a test writes the document and waits for the state to follow, or calls the state and waits
 * for the document to change. A recording navigator and a list of toasts hold what the state asks
 * of the screen around it.
 */
#include "stock/produit_detail_state.h"

#include "catalogue/catalogue_rights.h"
#include "catalogue/catalogue_routes.h"
#include "catalogue/produit_editor_args.h"
#include "catalogue/produit_image_loader.h"
#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/write_guard_service.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "support/session_world.h"
#include "test_util.h"
#include "test_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;
namespace R = ProduitDetailRules;

namespace {
// Runs the event loop through waitOrFail until the condition holds. The default argument is
// evaluated where the helper is called, and passing it on makes a timeout point at the test's own
// line rather than at this helper.
template <typename F>
void pumpDetailUntil(F cond, std::source_location at = std::source_location::current()) {
    waitOrFail(cond, "the product's figures", at);
}
// For moments with no condition to wait for, above all before asserting that nothing changed: work
// already posted gets its chance to run first.
void pump(std::source_location at = std::source_location::current()) { settlePosted(at); }

// Stands in for the page stack and only takes notes. Plain routes land in pushed; typed openings
// land in editors when they carry ProduitEditorArgs, so a test can read the product and shop that
// the editor would have received.
struct RecordingNavigator : Navigator {
    std::vector<std::pair<QString, Map>> pushed;
    std::vector<ProduitEditorArgs> editors;  // the typed pushes of the editor
    void push(const QString& route, const Map& args) override { pushed.emplace_back(route, args); }
    void pushOpening(ScreenOpening opening) override {
        // An opening with another argument type gives null here and leaves no trace. The arguments
        // are copied because the opening is a by-value parameter that ends with this call.
        if (const auto* a = opening.routeArgs<ProduitEditorArgs>()) editors.push_back(*a);
    }
    void replaceAll(const QString&, const Map&) override {}
    void back() override {}
};

// Builds a product without touching the store. The id is fixed at p1, the same one open() writes
// to and the lot rows refer to, so the pieces match up.
Produit produit(Map extra) {
    Map m{{"nom", "Riz parfumé 5 kg"}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return Produit::fromJson("p1", m);
}

// The id B1 is what the lot rows carry by default. The flag is the shop's half of the expiry
// decision; the product holds the other half.
Boutique detailShop(bool suivrePeremption) {
    Boutique b;
    b.id = "B1";
    b.nom = "Boutique Kaloum";
    b.entreprise = Map{{"id", "E1"}};
    b.suivrePeremption = suivrePeremption;
    return b;
}

// The world is declared first because the session reference and the image loader are initialised
// from it, and members are destroyed in reverse order. Keep it first when adding members that
// depend on it.
class ProduitDetail : public ::testing::Test {
protected:
    TestWorld world;
    const LocalSessionUserSource& session = world.session();
    ProduitImageLoader images{world.http(), QString()};
    RecordingNavigator nav;
    std::vector<std::pair<bool, QString>> toasts;

    // Indexes are declared before any state can run a query. The locale is set because it is
    // static, shared by the tests of the process, and the expected texts below are French.
    ProduitDetail() {
        declareApplicationIndexes(*world.local);
        useSession(world);
        signInAs("Manager");
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // Overwrites the local session's user while keeping the id u1, so calling it again in the
    // middle of a test changes the role under a state that is already open.
    void signInAs(const QString& role) {
        Utilisateur u;
        u.id = "u1";
        u.nom = "Awa";
        u.role = role;
        u.code = "1234";
        LocalSession::setSessionUser(world.kv(), u);
    }
    void put(const QString& path, const Map& m) { await(world.db().doc(path).set(m)); }
    Map data(const QString& path) { return await(world.db().doc(path).get()).data(); }
    // Opens the detail of p1. The same fields go into the stored document and into the product
    // handed to the constructor, so the first snapshot brings no surprise. A name is supplied for
    // tests that only care about other fields.
    std::unique_ptr<ProduitDetailState> open(const Map& doc, bool shopTracksExpiry = true) {
        put("produits/p1", [&] {
            Map m{{"nom", "Riz parfumé 5 kg"}};
            for (const auto& [k, v] : doc) m.insert(k, v);
            return m;
        }());
        auto s = std::make_unique<ProduitDetailState>(StockSources{world.db(), TestWorld::kv(), world.clock, session, world.guard(), images, world.http()}, produit(doc), detailShop(shopTracksExpiry), nav);
        // Connected after construction, so only toasts raised from here on are kept. The third
        // argument of the signal is ignored, and the connection ends with the state that sends it.
        QObject::connect(s.get(), &ProduitDetailState::toast, [this](bool ok, const QString& m, const QString&) {
            toasts.emplace_back(ok, m);
        });
        // Gives the state's first reads time to arrive before the test acts on it.
        pump();
        return s;
    }
};
}  // namespace

// Each case lists the tiles expected for one product, in order. For all figures, 4 in stock bought
// at 1500 gives a value of 6 000 FG, and sold at 2000 gives 8 000 FG. A price of 0 or a missing
// price gives no tile, while a tracked stock of 0 keeps its tile and turns red.
TEST(ProduitDetailRules, TilesAndTheirWarningColours) {
    struct Case {
        const char* what;
        Map product;
        std::vector<std::pair<QString, QString>> tiles;  // label key, value
        // Compared only when a stock tile is produced, which is why the two untracked cases can
        // leave it empty.
        QColor stockColor;
    };
    // The three cases with 3 in stock pin the edge of the warning: a threshold of 3 is already
    // orange, so reaching it counts, while a threshold of 2 or none at all leaves the normal
    // colour.
    const std::vector<Case> cases = {
        {"untracked service at 0", Map{{"prix_vente", 0}, {"suivre_stock", false}}, {}, {}},
        {"untracked service with a price", Map{{"prix_vente", 25000}}, {{"sale_price_label", "25 000 FG"}}, {}},
        {"stock 0", Map{{"suivre_stock", true}, {"stock", 0}}, {{"stock_label", "0"}}, R::Colors::red},
        {"stock 3 at threshold 3", Map{{"suivre_stock", true}, {"stock", 3}, {"seuil_critique", 3}}, {{"stock_label", "3"}}, R::Colors::orange},
        {"stock 3 over threshold 2", Map{{"suivre_stock", true}, {"stock", 3}, {"seuil_critique", 2}}, {{"stock_label", "3"}}, R::Colors::normal},
        {"stock 3 without threshold", Map{{"suivre_stock", true}, {"stock", 3}}, {{"stock_label", "3"}}, R::Colors::normal},
        {"all figures", Map{{"suivre_stock", true}, {"stock", 4}, {"prix_achat", 1500}, {"prix_vente", 2000}, {"stock_defaut", 2}},
         {{"sale_price_label", "2 000 FG"}, {"purchase_price_label", "1 500 FG"}, {"stock_label", "4"},
          {"stock_sav_label", "2"}, {"stock_value_at_purchase", "6 000 FG"}, {"stock_value_at_sale", "8 000 FG"}},
         R::Colors::normal},
    };
    for (const Case& c : cases) {
        const auto tiles = R::tiles(produit(c.product), "GNF");
        std::vector<std::pair<QString, QString>> got;
        for (const auto& t : tiles) {
            got.emplace_back(t.labelKey, t.value);
            if (t.labelKey == "stock_label") {
                EXPECT_EQ(t.color, c.stockColor) << c.what;
            } else if (t.labelKey == "sale_price_label" || t.labelKey == "stock_value_at_sale") {
                EXPECT_EQ(t.color, R::Colors::green);
            } else if (t.labelKey == "stock_sav_label") {
                EXPECT_EQ(t.color, R::Colors::deepOrange);
            }
        }
        // Colours above are checked only on tiles that exist. This comparison of the whole list is
        // what catches a tile that is missing, extra or out of order.
        EXPECT_EQ(got, c.tiles) << c.what;
    }
}

// A picture counts only when the address is neither blank nor the default image, and a query
// string after default.jpg does not hide the default. The unit lines then cover three shapes: a
// base unit, a unit built on it, and one with no base.
TEST(ProduitDetailRules, PictureAndUnitLines) {
    EXPECT_FALSE(R::hasPicture(produit(Map{})));  // the placeholder address
    EXPECT_FALSE(R::hasPicture(produit(Map{{"image", "https://cdn.example/p/default.jpg?v=2"}})));
    EXPECT_FALSE(R::hasPicture(produit(Map{{"image", " "}})));
    EXPECT_TRUE(R::hasPicture(produit(Map{{"image", "https://cdn.example/p/riz.jpg"}})));

    const Map base{{"id", "u1"}, {"nom", "Unité"}, {"quantite", "1"}, {"total_unite", 1}, {"prix_vente", 500}};
    // The carton embeds its base unit, so its quantity reads 12 Unité. The sac has no base and
    // shows the bare number, and since it has no sale price either, its price text stays empty.
    const auto lines = R::unitLines(
        produit(Map{{"conditionnements", Array{Value(base), Value(Map{{"id", "c1"}, {"nom", "Carton"}, {"quantite", "12"},
                                                                          {"unite_base", base}, {"prix_vente", 5500},
                                                                          {"prix_gros", 5000}, {"seuil_gros", 10}}),
                                               Value(Map{{"id", "s1"}, {"nom", "Sac"}, {"quantite", "1"}, {"prix_gros", 5000}})}}}),
        "GNF");
    // Stops the test on a wrong size, because the checks below index into the list.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].quantityText, "Quantité: 12 Unité");
    EXPECT_EQ(lines[1].priceText, "Prix de vente: 5 500 FG");
    // The wholesale text carries the plain figure, without the thousands space and the currency
    // that the sale price gets, followed by the quantity from which it applies.
    EXPECT_EQ(lines[1].wholesaleText, "Gros: 5000 du 10");
    EXPECT_EQ(lines[2].quantityText, "Quantité: 1");
    EXPECT_TRUE(lines[2].priceText.isEmpty());
    EXPECT_TRUE(lines[2].wholesaleText.isEmpty());  // a price without a threshold
}

TEST_F(ProduitDetail, LotsOnTheFakeClockOnlyWhereExpiryIsTracked) {
    // Today is 2026-01-15 on the world's clock.
    const Map tracked{{"suivre_stock", true}, {"suivre_peremption", true}, {"stock", 13}};
    // The quantity is a Value so that both whole and decimal numbers can be stored: 5.0 in the
    // first lot must still read as 5 on screen.
    auto lot = [&](const char* id, const char* numero, const char* date, Value qty, const char* shopId = "B1") {
        put(QString("lots_produits/") + id, Map{{"boutique_id", shopId}, {"produit_id", "p1"}, {"numero_lot", numero},
                                                 {"date_peremption", date}, {"quantite", qty}});
    };
    lot("l1", "A-12", "2026-01-25", 5.0);
    lot("l2", "B-07", "2026-01-10", 3);
    lot("l3", "C-01", "bientôt", 2);
    lot("l4", "D-99", "2026-06-30", 3);
    lot("l5", "E-00", "2026-01-20", 0);           // used up: not shown
    lot("l6", "F-11", "2026-01-21", 4, "B2");     // another shop

    // Lots need both the shop and the product to track expiry. Here the product does and the shop
    // does not.
    auto untracked = open(tracked, false);
    EXPECT_FALSE(untracked->showsLots());
    untracked.reset();
    // The opposite half: open() defaults to a shop that tracks expiry, so the product's own flag
    // decides.
    EXPECT_FALSE(open(Map{{"suivre_stock", true}, {"suivre_peremption", false}})->showsLots());

    auto s = open(tracked);
    ASSERT_TRUE(s->showsLots());
    // Showing the lots section is decided at once, but its rows come from a query, so they are
    // awaited separately.
    pumpDetailUntil([&] { return s->lotsLoaded(); });
    const auto lines = s->lotLines();
    ASSERT_EQ(lines.size(), 4u);
    using B = R::LotLine::Badge;
    struct Expect {
        QString numero;
        B badge;
        QString badgeText;
        // Empty when the stored date cannot be read as a date; no day count is then added to the
        // expiry text.
        std::optional<qint64> days;
        QString expiry, qty;
    };
    // Six lots were stored and four remain: the one at quantity 0 and the one of shop B2 are left
    // out. Days are counted from 2026-01-15, so 2026-01-10 gives -5 and 2026-01-25 gives 10. The
    // order is that of the text, which puts the unreadable date last since letters sort after
    // digits.
    const std::vector<Expect> expected = {  // by expiry text
        {"B-07", B::Expired, "Périmé", -5, "Date de péremption: 2026-01-10 (-5 jours)", "Qté: 3"},
        {"A-12", B::ExpiringSoon, "Bientôt périmé", 10, "Date de péremption: 2026-01-25 (10 jours)", "Qté: 5"},
        {"D-99", B::Date, "2026-06-30", 166, "Date de péremption: 2026-06-30 (166 jours)", "Qté: 3"},
        {"C-01", B::Date, "bientôt", std::nullopt, "Date de péremption: bientôt", "Qté: 2"},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i].numero, expected[i].numero);
        EXPECT_EQ(lines[i].badge, expected[i].badge) << i;
        EXPECT_EQ(lines[i].badgeText, expected[i].badgeText) << i;
        EXPECT_EQ(lines[i].days, expected[i].days) << i;
        EXPECT_EQ(lines[i].expiryText, expected[i].expiry) << i;
        EXPECT_EQ(lines[i].quantityText, expected[i].qty) << i;
    }
    EXPECT_EQ(lines[0].badgeColor, R::Colors::red);
    EXPECT_EQ(lines[1].badgeColor, R::Colors::orange);
    EXPECT_EQ(lines[2].badgeColor, R::Colors::green);
}

// The state must follow its document while it exists, and keep showing the last product it knew
// once the document is gone.
TEST_F(ProduitDetail, FollowsTheDocumentAndKeepsTheLastKnownProduct) {
    auto s = open(Map{{"prix_vente", 1000}});
    int changes = 0;
    QObject::connect(s.get(), &ProduitDetailState::changed, [&] { ++changes; });
    put("produits/p1", Map{{"nom", "Riz parfumé 25 kg"}, {"prix_vente", 4500}, {"code_barres", Array{"111"}}});
    pumpDetailUntil([&] { return s->produit().prixVente == 4500; });
    EXPECT_EQ(s->produit().nom, "Riz parfumé 25 kg");
    EXPECT_EQ(s->barcodes(), QStringList{"111"});
    // At least one change signal is required, not an exact number, so one write may be announced
    // more than once.
    EXPECT_GT(changes, 0);
    await(world.db().doc("produits/p1").remove());
    // The state should stay as it is, so there is no condition to wait for; the removal is simply
    // given time to arrive before the old values are checked.
    pump();
    EXPECT_EQ(s->produit().nom, "Riz parfumé 25 kg");
    EXPECT_EQ(s->barcodes(), QStringList{"111"});
}

TEST_F(ProduitDetail, BarcodeRemovalIsAnArrayRemoveOfTheOneCode) {
    auto s = open(Map{{"code_barres", Array{"3017620422003", "6111245591230"}}});
    // A code added elsewhere since the last snapshot survives the removal.
    await(world.db().doc("produits/p1").update(Map{{"code_barres", Array{"3017620422003", "6111245591230", "999"}}}));
    // No event loop turn is asked for between the outside update and this call. A removal that
    // rewrote the list from the two codes the state started with would drop 999; removing just the
    // one element leaves 6111245591230 and 999.
    ASSERT_TRUE(s->removeBarcode("3017620422003"));
    EXPECT_EQ(toasts.back(), std::make_pair(true, QString("Code-barres supprimé avec succès")));
    // The call returns before the stored document has to show the result, so the document is
    // polled until two codes are left.
    pumpDetailUntil([&] { return data("produits/p1").value("code_barres").toArray().size() == 2; });
    EXPECT_EQ(data("produits/p1").value("code_barres"), Value(Array{"6111245591230", "999"}));
    // The state learns of the result through its own snapshot, which may come later than the write
    // itself, hence a second wait.
    pumpDetailUntil([&] { return s->barcodes().size() == 2; });
    EXPECT_EQ(s->barcodes(), QStringList({"6111245591230", "999"}));
}

// Units live in one array on the product, so adding or deleting one writes the whole array. The
// test adds a unit, deletes two, then tries two saves that must be refused, checking the stored
// array after each stage.
TEST_F(ProduitDetail, SaleUnitsAreWrittenWholeFromTheLatestSnapshot) {
    const Map unite{{"id", "u1"}, {"nom", "Unité"}, {"quantite", "1"}, {"total_unite", 1}, {"prix_vente", 500}};
    const Map carton{{"id", "c1"}, {"nom", "Carton"}, {"quantite", "12"}, {"total_unite", 12}, {"prix_vente", 5500}};
    auto s = open(Map{{"prix_vente", 500}, {"conditionnements", Array{Value(unite), Value(carton)}}});

    SaleUnitForm::Input in;
    in.nom = "Palette";
    in.quantite = "40";
    // The base is the carton, whose total is 12 single units. A pallet of 40 cartons therefore has
    // to be stored with a total of 40 x 12 = 480.
    in.uniteBaseId = "c1";
    in.prixVente = 200000;
    // No existing unit is named in the second argument, which makes this an addition, as the toast
    // confirms.
    const auto added = s->saveUnit(in, std::nullopt);
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(toasts.back(), std::make_pair(true, QString("Unité de vente ajoutée avec succès")));
    EXPECT_EQ(s->unitLines().size(), 3u);  // shown at once
    pumpDetailUntil([&] { return data("produits/p1").value("conditionnements").toArray().size() == 3; });
    EXPECT_EQ(data("produits/p1").value("conditionnements").toArray()[2].toMap().value("total_unite"), Value(480));

    // Deleting down to one unit leaves the product's prices alone.
    pumpDetailUntil([&] { return s->produit().conditionnements.size() == 3; });
    // The two deletions follow each other without a wait. The second has to build on the result of
    // the first, or the carton would come back when the array is written again.
    ASSERT_TRUE(s->deleteUnit("c1"));
    ASSERT_TRUE(s->deleteUnit(added.unit.value("id").toString()));
    pumpDetailUntil([&] { return data("produits/p1").value("conditionnements").toArray().size() == 1; });
    EXPECT_EQ(data("produits/p1").value("prix_vente"), Value(500));

    // A failed save leaves the product as it was and says why.
    in.quantite = "abc";
    in.uniteBaseId = "u1";
    const auto bad = s->saveUnit(in, std::nullopt);
    EXPECT_EQ(bad.errorField, "quantite");
    in.uniteBaseId = "gone";
    in.quantite = "2";
    EXPECT_FALSE(s->saveUnit(in, std::nullopt).ok());
    EXPECT_EQ(toasts.back(), std::make_pair(false, QString("L'unité de vente n'a pas pu être enregistrée.")));
    // Lets a late write show itself before the stored array is counted.
    pump();
    EXPECT_EQ(data("produits/p1").value("conditionnements").toArray().size(), 1u);
}

// The right is checked at each entry point: opening the editor, removing a barcode, deleting a
// unit and updating the product itself. A refusal must leave the navigator, the document and the
// displayed values unchanged.
TEST_F(ProduitDetail, OnlyAUserWithTheProductRightEditsAndOpensTheEditor) {
    auto s = open(Map{{"code_barres", Array{"111"}}, {"conditionnements", Array{Value(Map{{"id", "u1"}, {"nom", "Unité"}})}}});
    EXPECT_TRUE(s->canEdit());
    s->openEditor();
    ASSERT_EQ(nav.editors.size(), 1u);
    ASSERT_TRUE(nav.editors[0].produit);
    EXPECT_EQ(nav.editors[0].produit->id, "p1");
    EXPECT_EQ(nav.editors[0].boutique.id, "B1");

    signInAs("Collaborateur");  // asked again at once, not remembered
    EXPECT_FALSE(s->canEdit());
    s->openEditor();
    // Still the single opening recorded while the user was a manager.
    EXPECT_EQ(nav.editors.size(), 1u);
    EXPECT_FALSE(s->removeBarcode("111"));
    EXPECT_EQ(toasts.back().second, ::tr("action_not_permitted"));
    EXPECT_FALSE(s->deleteUnit("u1"));
    // Goes past the state and calls the product directly: the right is enforced there too, and
    // with an exception instead of a false result.
    EXPECT_THROW(s->produit().update(world.session(), world.guard(), world.db(), Map{{"nom", "Autre"}}), dorvik::Error);
    // Any write that slipped through would be posted work, so it is run before the document is
    // read back.
    pump();
    EXPECT_EQ(data("produits/p1").value("code_barres"), Value(Array{"111"}));
    EXPECT_EQ(data("produits/p1").value("conditionnements").toArray().size(), 1u);
    EXPECT_EQ(s->barcodes(), QStringList{"111"});
}
