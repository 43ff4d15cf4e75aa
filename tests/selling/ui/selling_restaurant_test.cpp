// A restaurant sale on the assembled selling screen: tap and scan, the table and server sheet,
// PAY in the payment modal, one "venteRestaurant" batch; a server's SAVE writes an open order.
#include "selling_halves_fixture.h"

#include "cash/caisse.h"
#include "orders/ui/user_search_field.h"
#include "orders/user_search_field_state.h"
#include "selling/table_assignment_state.h"
#include "selling/ui/cart_panel.h"
#include "selling/ui/selling_page.h"
#include "selling/ui/table_assignment_sheet.h"
#include "shell/ui/module_page_frame.h"
#include "support/faulty_client.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "support/render_dir.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace selling_halves;

namespace {

// Orders cannot be read, everything else can: which tables are taken is unknown.
class OrdersRefused : public docdb::FaultyClient {
public:
    using FaultyClient::FaultyClient;
    // Refuses queries on the orders collection and passes the others to the base class. The
    // function is a coroutine, so the error travels in the returned task and reaches whoever
    // awaits it, as a refusal from a real database would.
    QCoro::Task<docdb::QuerySnapshot> getQuery(docdb::QuerySpec query, docdb::Source source) override {
        if (query.collectionPath == QLatin1String("commandes"))
            throw docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("Missing or insufficient permissions."));
        co_return co_await FaultyClient::getQuery(std::move(query), source);
    }
};

// Fixture for a restaurant with a complete floor: two sections, three tables, one server and one
// customer, plus an open cash session. The tests drive the page and its table sheet through sheet
// and card, and judge the result by the stored orders.
class RestaurantScreen : public Halves {
protected:
    std::unique_ptr<ModulePageFrame> frame;
    SellingPage* page = nullptr;
    const Map unite = pack("riz_u", "Unité", 1, 1000);

    void SetUp() override {
        shop = makeShop("Restauration");
        storeShop();
        // A paid sale is looked up in the day's cash session afterwards, so the session is opened
        // before the screen is used.
        openCash();
        await(world.db().collection("categories").doc("plats").set(categorie("plats", "Plats")));
        // Riz has its stock flag on with 10 in stock, and the barcode the scan uses. The Thé below
        // has the flag off, so a sale of both should move the stock of the Riz alone.
        storeProduct(inCategory("riz", "Riz gras", "plats", 25000, true, 10, Map{{"code_barres", Array{"6111"}}}));
        storeProduct(inCategory("the", "Thé", "plats", 1000, false, 0));
        await(world.db().collection("sections").doc("s1").set(Map{{"nom", "Terrasse"}, {"boutique", shop.toJson()}}));
        await(world.db().collection("sections").doc("s2").set(Map{{"nom", "Bar"}, {"boutique", shop.toJson()}}));
        for (const char* t : {"T1", "T2"})
            await(world.db().collection("tables").doc(QString::fromLatin1(t)).set(
                Map{{"nom", t}, {"section", Map{{"id", "s1"}, {"nom", "Terrasse"}, {"boutique", shop.toJson()}}}}));
        // This table's id and name differ, B1 against "Tabouret 1". Cards are found by name while
        // orders hold the id; for T1 and T2 the two are the same.
        await(world.db().collection("tables").doc("B1").set(
            Map{{"nom", "Tabouret 1"}, {"section", Map{{"id", "s2"}, {"nom", "Bar"}, {"boutique", shop.toJson()}}}}));
        // The id S1 is also the one the server test signs in with, so the server on the floor and
        // the signed-in user are the same person.
        await(world.db().collection("utilisateurs").doc("S1").set(
            Map{{"nom", "Moussa"}, {"role", "Serveur"}, {"boutique", Map{{"id", shop.id}}}}));
        await(world.db().collection("clients").doc("K1").set(Map{{"nom", "Awa Bah"}, {"telephone", "620"}, {"boutique", Map{{"id", shop.id}}}}));
    }
    void open(QSize size = {1280, 800}) {
        page = new SellingPage(SellingArgs{shop}, nav, context(), neighbours(), toasts, hooks(), &wedge);
        page->setCompactOverride(size.width() < 600);
        ModulePageSetup setup;
        setup.shop = shop;
        setup.tabIndex = 1;
        frame = std::make_unique<ModulePageFrame>(nav, setup, page);
        page->addBarActions(frame.get());
        frame->resize(size);
        frame->show();
        settle();
    }
    // The open sheet (a closed one may still be on its way out).
    TableAssignmentSheet* sheet() const {
        // Searched from the frame's window, and again at every use rather than kept, because each
        // opening may bring a different sheet. Gives null while none is visible.
        for (auto* s : frame->window()->findChildren<TableAssignmentSheet*>())
            if (s->isVisible()) return s;
        return nullptr;
    }
    // Null covers both no open sheet and a step that does not show this name, so the tests can
    // poll it to learn that a step has arrived.
    QPushButton* card(const QString& name) {
        if (!sheet()) return nullptr;
        for (QPushButton* b : sheet()->cards())
            if (b->property("name").toString() == name) return b;
        return nullptr;
    }
    // Reads through the world's current database, so it fails for as long as a client that refuses
    // orders is installed.
    std::vector<docdb::DocumentSnapshot> orders() { return await(world.db().collection("commandes").get()).docs(); }
};

}  // namespace

TEST_F(RestaurantScreen, ACashierTapsScansPicksATableAndAServerAndPaysInOneBatch) {
    open();
    ASSERT_TRUE(until([&] { return page->catalogueView()->panel() && page->catalogueView()->panel()->rowCount() == 2; }));
    const auto doc = await(world.db().collection("produits").doc("the").get());
    page->catalogue().choose(Produit::fromJson("the", doc.data()));
    ASSERT_TRUE(until([&] { return page->controller().panier().size() == 1; }));
    // The scanned code is the barcode stored for the Riz. The second line brings the total to 1000
    // + 25000 = 26000.
    scan("6111", page->catalogueView()->panel()->view());
    ASSERT_TRUE(until([&] { return page->controller().panier().size() == 2; }));
    ASSERT_EQ(page->controller().total(), 26000);

    // Set ahead of the click, because the payment is answered during the flow that PAY starts. The
    // amount equals the total, so nothing stays owed on the order.
    payWith = {26000, "Espèces"};
    page->cartPanel()->orderButtons()[0]->click();  // PAY
    ASSERT_TRUE(until([&] { return card("T1") != nullptr; }));
    EXPECT_TRUE(card("Tabouret 1")->property("round").toBool()) << "a bar shows round seats";
    EXPECT_FALSE(card("T1")->property("round").toBool());
    settle();
    frame->grab().save(renders::renderDir("selling") + "/assign_tables_fr_1280.png");
    // Choosing a table leads on to the servers without a press of the next button, and choosing a
    // server leads on to the customer step.
    card("T2")->click();
    ASSERT_TRUE(until([&] { return card("Moussa") != nullptr; }));
    EXPECT_EQ(card("Moussa")->property("initial").toString(), "M");
    settle();
    frame->grab().save(renders::renderDir("selling") + "/assign_servers_fr_1280.png");
    card("Moussa")->click();
    settle();
    // The customer step's picker offers the shop's customers; a choice reaches the order.
    ASSERT_TRUE(sheet()->clientSearch());
    UserSearchFieldState& picker = sheet()->clientSearch()->state();
    // One customer is stored for this shop, so exactly one suggestion means that the picker has
    // loaded its list.
    ASSERT_TRUE(until([&] { return picker.suggestions().size() == 1; }));
    picker.choose(picker.suggestions().front());
    settle();
    // The field is fetched again through the sheet because choosing redraws the step; what counts
    // is the text in the field now on screen.
    EXPECT_EQ(sheet()->clientSearch()->edit()->text(), "Awa Bah (620)") << "the redrawn step keeps the picker's text";
    frame->grab().save(renders::renderDir("selling") + "/assign_client_fr_1280.png");
    sheet()->nextButton()->click();  // finish

    ASSERT_TRUE(until([&] { return orders().size() == 1; }));
    ASSERT_TRUE(until([&] { return !printSheets.empty(); }));
    // One tag in the list shows that order, stock and cash went out as a single batch. A second
    // commit would add a second entry.
    EXPECT_EQ(tags, std::vector<QString>{"venteRestaurant"});
    const Map o = orders().front().data();
    const QString id = orders().front().id();
    EXPECT_EQ(o.value("table").toMap().value("id").toString(), "T2");
    EXPECT_EQ(o.value("serveur").toMap().value("id").toString(), "S1");
    EXPECT_EQ(o.value("client").toMap().value("id").toString(), "K1");
    EXPECT_EQ(o.value("credit").toInt(), 0);
    // One Riz sold from 10 leaves 9.
    EXPECT_EQ(storedStock("riz"), 9);
    const Caisse caisse = *await(Caisse::read(Caisse::dailySessionDocId("B1", Caisse::todayDateInt(world.clock), "U1"), till()));
    ASSERT_EQ(caisse.transactions.size(), 1u);
    // The transaction's id is derived from the order's id, so the payment in the cash session can
    // be traced back to its order.
    EXPECT_EQ(caisse.transactions.front().transactionId, "sale_" + id + "_main");
    // The cart is emptied once the sale is through.
    ASSERT_TRUE(until([&] { return page->cartPanel()->lines()->showsPlaceholder(); }));

    // The table now holds... nothing: it was paid. A new order may take it again.
    RestaurantFloor::FloorPlan plan = await(RestaurantFloor::loadFloorPlan(world.db(), world.guard(), world.clock, shop.id));
    // T2 was just used, yet both tables of the section are still offered because the order has no
    // credit left.
    EXPECT_EQ(plan.tablesBySectionId.value("s1").size(), 2);
}

TEST_F(RestaurantScreen, AServersSaveWritesAnOpenOrderAndCancelSavesNothing) {
    const Utilisateur serveur = Utilisateur::fromJson("S1", userMap("S1", "Moussa", QStringLiteral("Serveur")));
    // Signed in before the page is built, since the role decides which order buttons the cart
    // panel gets: a server has SAVE alone.
    signInAs(serveur);
    open();
    const auto doc = await(world.db().collection("produits").doc("the").get());
    page->catalogue().choose(Produit::fromJson("the", doc.data()));
    ASSERT_TRUE(until([&] { return page->controller().panier().size() == 1; }));
    ASSERT_EQ(page->cartPanel()->orderButtons().size(), 1);
    EXPECT_EQ(page->cartPanel()->orderButtons()[0]->text(), AppTranslations::tr("save").toUpper());

    page->cartPanel()->orderButtons()[0]->click();
    ASSERT_TRUE(until([&] { return card("T1") != nullptr; }));
    sheet()->cancelButton()->click();
    settle();
    EXPECT_TRUE(orders().empty());
    // Cancelling writes no order and keeps the cart, so the same sale can be started again below.
    EXPECT_EQ(page->controller().panier().size(), 1);

    page->cartPanel()->orderButtons()[0]->click();
    ASSERT_TRUE(until([&] { return card("T1") != nullptr; }));
    card("T1")->click();
    settle();
    EXPECT_EQ(sheet()->nextButton()->text(), AppTranslations::tr("finish")) << "a server has two steps";
    // No customer was chosen: that step can be finished empty.
    sheet()->nextButton()->click();
    ASSERT_TRUE(until([&] { return orders().size() == 1; }));
    const Map o = orders().front().data();
    // Nothing was paid, so the whole price of the one Thé stays as credit. That is what keeps the
    // order open.
    EXPECT_EQ(o.value("credit").toInt(), 1000);
    // The server was not asked for; the signed-in user is filled in.
    EXPECT_EQ(o.value("serveur").toMap().value("id").toString(), "S1");
    EXPECT_EQ(storedStock("riz"), 10);
    // Its table is not offered again while the order is open.
    RestaurantFloor::FloorPlan plan = await(RestaurantFloor::loadFloorPlan(world.db(), world.guard(), world.clock, shop.id));
    // T1 is held by the open order, which leaves T2 as the one free table of the two.
    EXPECT_EQ(plan.tablesBySectionId.value("s1").size(), 1);
}

TEST_F(RestaurantScreen, ATableHoldingAnOpenOrderIsNotOfferedAndABookedOneIsMarked) {
    // A credit of 0 would free the table, as the paid sale in the first test shows. Here
    // pro_format is true, and the order still holds T1.
    await(world.db().collection("commandes").doc("C1").set(Map{{"boutique", Map{{"id", shop.id}}}, {"credit", 0},
                                                                {"restaurant", true}, {"pro_format", true},
                                                                {"table", Map{{"id", "T1"}, {"nom", "T1"}}}}));
    // A booking one hour ahead on the world's clock. Unlike an open order it does not remove the
    // table, it marks the card as reserved.
    await(world.db().collection("reservations").doc("R1").set(
        Map{{"boutique", shop.toJson()}, {"nom", "Awa"}, {"status", "prevue"},
            {"date_heure", Value(world.clock.now().addSecs(3600))}, {"table", Map{{"id", "T2"}, {"nom", "T2"}}}}));
    open();
    const auto doc = await(world.db().collection("produits").doc("the").get());
    page->catalogue().choose(Produit::fromJson("the", doc.data()));
    ASSERT_TRUE(until([&] { return page->controller().panier().size() == 1; }));
    page->cartPanel()->orderButtons()[0]->click();
    // T2 is awaited first, so that a missing T1 afterwards means it was left out and not that the
    // cards had yet to load.
    ASSERT_TRUE(until([&] { return card("T2") != nullptr; }));
    EXPECT_EQ(card("T1"), nullptr) << "its open order holds it";
    EXPECT_TRUE(card("T2")->property("reserved").toBool());
    EXPECT_FALSE(card("Tabouret 1")->property("reserved").toBool());
    settle();
    frame->grab().save(renders::renderDir("selling") + "/assign_tables_reserved_fr_1280.png");
}

TEST_F(RestaurantScreen, AFloorWhoseOrdersCannotBeReadOffersNoTableAndSaysSo) {
    // An order with money owed on T1, stored while the database still answers normally. If the
    // failed read were taken for an empty list, T1 would wrongly appear free.
    await(world.db().collection("commandes").doc("C1").set(
        Map{{"boutique", Map{{"id", shop.id}}}, {"credit", 5000}, {"table", Map{{"id", "T1"}, {"nom", "T1"}}}}));
    // The screen reads through the database it is opened on.
    world.useDatabase(std::make_shared<OrdersRefused>(world.local, world.clock));
    open();
    const auto doc = await(world.db().collection("produits").doc("the").get());
    page->catalogue().choose(Produit::fromJson("the", doc.data()));
    ASSERT_TRUE(until([&] { return page->controller().panier().size() == 1; }));

    page->cartPanel()->orderButtons()[0]->click();
    // The sheet can be visible before the floor has been read, so the wait is for the notice
    // itself and not just for the sheet.
    ASSERT_TRUE(until([&] {
        if (!sheet()) return false;
        for (QLabel* l : sheet()->findChildren<QLabel*>(QStringLiteral("assignmentNotice")))
            if (l->text().contains(AppTranslations::tr("floor_plan_not_read"))) return true;
        return false;
    }));
    // The refusal concerns orders alone, tables can still be read. Even so no card is shown, not
    // even for tables without an order, since none can be known to be free.
    EXPECT_TRUE(sheet()->cards().isEmpty()) << "no table is offered as free";
    sheet()->cancelButton()->click();
    settle();
    EXPECT_EQ(page->controller().panier().size(), 1);
    // The plain database is put back before counting, because orders() would run into the refusal
    // too. The one order found is C1, stored by the test itself.
    world.useDatabase(world.local);
    EXPECT_EQ(orders().size(), 1u) << "nothing was saved";
}
