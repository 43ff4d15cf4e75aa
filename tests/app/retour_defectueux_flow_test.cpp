// A defective return as a cashier makes it in the window: the order screen opens the returns'
// sheet on its stack, the sheet records the return, leaves, and the order screen shows it.
#include "app/app_routes.h"
#include "app/app_test_context.h"
#include "app/dorvik_pos.h"
#include "app_indexes/application_indexes.h"
#include "cash/caisse.h"
#include "cash/cash_device.h"
#include "foundation/app_translations.h"
#include "order_management/commande_page_args.h"
#include "order_management/commande_page_state.h"
#include "order_management/ui/commande_page.h"
#include "session/session_user.h"
#include "shell/shell_routes.h"
#include "stock_control/retour_defectueux_sheet_state.h"
#include "stock_control/ui/retour_defectueux_page.h"
#include "stock_control/ui/retour_defectueux_sheet_page.h"
#include "support/session_world.h"
#include "support/test_util.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;

namespace {

// The window, its wiring and the stored data share one TestWorld. SetUp writes the product and the
// order before the window is shown, so the screens read them from the same database that the test
// checks at the end.
class RetourDefectueuxFlow : public ::testing::Test {
protected:
    void SetUp() override {
        useSession(world);
        declareApplicationIndexes(*world.local);
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        wiring = registerAppRoutes(appContextForTests(parts, *world.reach));
        Utilisateur owner;  // no role: the administrator
        owner.id = QStringLiteral("u1");
        owner.nom = QStringLiteral("Awa");
        owner.entreprise = Map{{"id", "E1"}};
        LocalSession::setSessionUser(world.kv(), owner);
        shop.id = QStringLiteral("B1");
        shop.nom = QStringLiteral("Boutique Kaloum");
        shop.entreprise = Map{{"id", "E1"}};
        // The order line carries its own copy of the product, with the prices, while the stock
        // assertions at the end read the separate document produits/p1.
        const Map copie{{"id", "p1"}, {"nom", "Téléphone X"}, {"prix_vente", 5000}, {"prix_achat", 3000}, {"suivre_stock", true}, {"stock", 5}};
        // The final checks start from these figures: 5 in stock and 0 in stock_defaut.
        await(world.db().doc("produits/p1").set(Map{{"nom", "Téléphone X"}, {"stock", 5}, {"stock_defaut", 0}, {"suivre_stock", true},
                                                     {"categorie", Map{{"id", "c1"}, {"boutique", shop.toJson()}}}}));
        // Three units at 5000 make the 15000 total, already covered by montant_payer. The three
        // passes of the test return one unit each, which uses up the whole line.
        await(world.db().doc("commandes/c1").set(Map{
            {"numero_commande", "1234"},
            {"lignes", Array{docdb::Value(Map{{"id", "l1"}, {"produit", copie}, {"quantite", 3},
                                              {"conditionnement", Map{{"nom", "Unité"}, {"total_unite", 1}, {"prix_vente", 5000}}}})}},
            {"boutique", shop.toJson()},
            {"client", Map{{"id", "K1"}, {"nom", "Mamadou Diallo"}}},
            {"date_commande", docdb::Value(world.clock.now())},
            {"paiements", Array{}},
            {"montant_total", 15000},
            {"montant_payer", 15000},
            {"pro_format", false},
            {"trashed", false}}));
        pos = std::make_unique<DorvikPos>(world.kv(), world.guard(), world.sessionServices(), parts.toasts, nullptr);
        // The selling entry comes from the wiring, so registerAppRoutes has to run before the
        // window is set up.
        pos->setSellingEntry(wiring->selling);
        pos->resize(1280, 800);
        pos->show();
        // The dashboard becomes the bottom of the route stack, and the stack comparisons in the
        // test count on it being there.
        pos->replaceAll(ShellRoutes::dashboard);
        settle();
    }
    void TearDown() override { pos.reset(); }
    // The default argument is evaluated where settle is called, so settlePosted receives the
    // position of the test's line and not of this helper.
    static void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }

    // Declaration order matters: parts is built from world, and members are destroyed in reverse,
    // so world outlives the parts, the wiring and the window.
    TestWorld world;
    AppTestParts parts{deviceOf(world)};
    Boutique shop;
    std::unique_ptr<AppWiring> wiring;
    std::unique_ptr<DorvikPos> pos;
};

}  // namespace

TEST_F(RetourDefectueuxFlow, AnExchangeARefundAndACreditNoteFromTheOrderScreenThenTheMonthsPage) {
    // The balance starts at 0, so the 5000 checked at the end can only come from the returns.
    await(world.db().doc("clients/K1").set(Map{{"nom", "Mamadou Diallo"}, {"solde_compte", 0}, {"boutique", shop.toJson()}}));
    const CashDevice till = CashDevice::of(world.db(), world.kv(), world.clock, parts.session, world.guard());
    ASSERT_TRUE(await(Caisse::openDailyCashRegister(shop, 0, till)).has_value());
    pos->push(ModuleRoutes::commandes, CommandePageArgs{shop}.toMap());
    settle();
    // findChild looks at descendants only and misses the page when it is itself the CommandePage,
    // hence the cast that follows.
    auto* orders = pos->currentPage()->findChild<CommandePage*>();
    if (!orders) orders = qobject_cast<CommandePage*>(pos->currentPage());
    ASSERT_TRUE(orders);

    using C = CompensationRetourDefectueux;
    qint64 returned = 0;
    for (const C c : {C::echange, C::remboursement, C::avoir}) {
        const std::string name = RetourDefectueux::compensationName(c).toStdString();
        // Read again on each pass, so that a return starts from the stored order and not from the
        // copy used by the previous one.
        const Commande order = Commande::fromJson("c1", await(world.db().doc("commandes/c1").get()).data(), world.clock);
        // The task is kept and not awaited here: it ends once the sheet is confirmed, and that
        // happens further down on this same thread. Awaiting it now would never get there.
        QCoro::Task<std::optional<Commande>> returning = orders->state().recordRetourDefectueux(order);
        settle();
        ASSERT_EQ(pos->routeStack(), QStringList({ShellRoutes::dashboard, ModuleRoutes::commandes, ModuleRoutes::retourDefectueuxSheet})) << name;
        auto* sheet = pos->currentPage()->findChild<RetourDefectueuxSheetPage*>();
        if (!sheet) sheet = qobject_cast<RetourDefectueuxSheetPage*>(pos->currentPage());
        ASSERT_TRUE(sheet) << "the returns' own sheet";
        ASSERT_TRUE(waitUntil([&] { return sheet->state().showsForm(); }, "the sheet's products"));
        auto* tile = sheet->findChild<QWidget*>("retourComp_" + RetourDefectueux::compensationName(c));
        ASSERT_TRUE(tile);
        // A real click on the tile exercises the widget's own handling, and the state is then
        // checked to have followed it.
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        ASSERT_EQ(sheet->state().compensation(), c) << name;
        sheet->confirm();
        // Waiting on isReady first gives a bounded, named failure if the sheet never hands back
        // its result.
        ASSERT_TRUE(waitUntil([&] { return returning.isReady(); }, "the recorded return"));
        const std::optional<Commande> shown = await(std::move(returning));
        ASSERT_TRUE(shown) << name << " " << parts.toasts.visible().back().message.toStdString();
        // The counter moves inside the expectation, so the passes expect 1, 2 and 3 in turn.
        EXPECT_EQ(shown->lignes.at(0).toMap().value("quantite_retournee").toInt(), ++returned) << name;
        settle();
        EXPECT_EQ(pos->routeStack(), QStringList({ShellRoutes::dashboard, ModuleRoutes::commandes})) << "the sheet left the stack";
        EXPECT_TRUE(parts.toasts.visible().back().message.contains("RET-1234-1-")) << parts.toasts.visible().back().message.toStdString();
    }
    const Map product = await(world.db().doc("produits/p1").get()).data();
    EXPECT_EQ(product.value("stock").toInt(), 4) << "only the exchange takes a unit off the shelf";
    // All three returned units count as defective, whatever the compensation: 0 + 3.
    EXPECT_EQ(product.value("stock_defaut").toInt(), 3);
    // Only the credit note credits the client, one unit at 5000; a second pass doing so would give
    // 10000.
    EXPECT_EQ(await(world.db().doc("clients/K1").get()).data().value("solde_compte").toInt(), 5000);
    EXPECT_EQ(await(world.db().doc("commandes/c1").get()).data().value("montant_rembourse_sav").toInt(), 5000);

    // Its report action opens the month's returns page: the three returns, by compensation.
    orders->state().openRetourDefReport();
    settle();
    auto* page = pos->currentPage()->findChild<RetourDefectueuxPage*>();
    if (!page) page = qobject_cast<RetourDefectueuxPage*>(pos->currentPage());
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return !page->state().loading(); }, "the returns page"));
    EXPECT_EQ(page->state().count(), 3) << page->state().error().value_or("").toStdString();
    // Three returns at the sale price of 5000 make 15000; the purchase price of 3000 would give
    // 9000.
    EXPECT_EQ(page->state().montant(), 15000);
    for (const C c : {C::echange, C::remboursement, C::avoir}) {
        // The count is read straight after the filter is set, without settling, so the filter has
        // to apply synchronously.
        page->state().setFilter(c);
        EXPECT_EQ(page->state().count(), 1);
    }
}
