/*
 * Presses the order button of a SellingController and follows the sale: the empty-cart notice, the
 * cash guard, the checkout, then the thanks, the end of the edit and the after-sale step. A
 * hospitality shop takes another path, where a table is assigned and the controller saves the
 * order itself. The guard and the checkout are replaced by coroutines that record each call and
 * give the answers a test sets beforehand. What the press causes is read from notices, errors,
 * displays and printSheets. The cart also lives in a local store that outlasts a controller, so
 * some tests empty it between two of them.
 */
#include "selling_world.h"

#include "foundation/app_translations.h"
#include "orders/editing_commande_session.h"
#include "orders/local_panier.h"

#include <gtest/gtest.h>

using namespace selling_fixture;

namespace {

class OrderPress : public ::testing::Test, public World {
protected:
    // At 1000 each, the three units that withSavon adds by default make the total of 3000 used
    // below.
    const Produit savon = produit("savon", 1000, false, 0);
    int guards = 0;
    bool guardAnswer = true;
    bool checkoutEmptiesCart = true;

    // Both replacements read the fixture's members when they are called, so a test can change an
    // answer between two presses of the same controller.
    void SetUp() override {
        ports.guardSale = [this](Boutique, bool) -> QCoro::Task<bool> {
            ++guards;
            co_return guardAnswer;
        };
        // The checkout empties the local cart before it answers, as the real one does.
        answerCheckout(nav, [this](CheckoutArgs a) -> QCoro::Task<std::optional<CheckoutResult>> {
            checkouts.push_back(a);
            if (checkoutEmptiesCart) co_await Panier::empty(TestWorld::kv());
            co_return checkoutAnswer;
        });
    }
    std::unique_ptr<SellingController> withSavon(SellingArgs args, qint64 n = 3) {
        auto c = controller(std::move(args));
        await(c->addOrRemoveItemInCart(savon, savon.primaryConditionnement(), SellingController::CartChange{true, n, false, false}));
        return c;
    }
    // A null amount is left out of the order, which keeps "missing" apart from "unreadable", while
    // a null number is still passed. The order's id is C7, and that is what printSheets shows
    // after a sale.
    static CheckoutResult result(const Value& montant, const Value& number = Value("N-7")) {
        Map commande{{"id", "C7"}, {"numero_commande", "N-7"}, {"boutique", Map{{"id", "B1"}}}};
        if (!montant.isNull()) commande.insert("montant_total", montant);
        return CheckoutResult{{"number", number}, {"commande", commande}};
    }
};

}  // namespace

TEST_F(OrderPress, AnEmptyCartIsToldAndGoesNowhere) {
    auto c = controller();
    await(c->onOrderPress());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front().first, AppTranslations::tr("empty_order"));
    EXPECT_EQ(notices.front().second, AppTranslations::tr("cannot_place_order_without_product"));
    // The empty cart is noticed before the guard is asked, so no cash question comes up for a sale
    // that cannot happen.
    EXPECT_EQ(guards, 0);
    EXPECT_TRUE(checkouts.empty());
}

TEST_F(OrderPress, TheCheckoutGetsTheScreensReductionOrTheEditedOrdersOwn) {
    shop = makeShop({}, true, Map{{"small_price", true}});
    // No hand price: neither a reduction nor its source.
    auto c = withSavon(SellingArgs{shop});
    await(c->onOrderPress());
    ASSERT_EQ(checkouts.size(), 1u);
    EXPECT_FALSE(checkouts[0].reduction);
    EXPECT_FALSE(checkouts[0].reductionSource);
    EXPECT_FALSE(checkouts[0].historique);
    EXPECT_FALSE(checkouts[0].affecterStock);

    // 1000 lowered to 800 on 3 units: 600 from "prix_modifie".
    checkoutEmptiesCart = false;
    c = withSavon(SellingArgs{shop});
    // The answer the price keypad will give; it has to be ready before the edit below asks for it.
    keypadAnswers = {800};
    await(c->editCartItemPrice(c->panier().front()));
    c->setVenteEnGros(true);
    await(c->onOrderPress());
    ASSERT_EQ(checkouts.size(), 2u);
    EXPECT_EQ(checkouts[1].reduction, 600);
    EXPECT_EQ(checkouts[1].reductionSource, QString("prix_modifie"));
    EXPECT_TRUE(checkouts[1].commandeEnGros);

    // An edit passes its own reduction, source, wholesale and stock flags, whatever the screen holds.
    const Map m{{"numero_commande", "N-1"}, {"lignes", Array{}}, {"boutique", Map{{"id", "B1"}}},
                {"reduction", 250}, {"reduction_source", "coupon"}, {"commande_en_gros", false},
                {"affecter_stock", true}};
    const Commande edited = Commande::fromJson("C1", m, world.clock);
    SellingController e(SellingArgs{shop, false, edited}, nav, context(), neighbours(), hooks());
    await(e.addOrRemoveItemInCart(savon, savon.primaryConditionnement()));
    // The second argument asks for a pro-forma and reaches the checkout as its proformat flag.
    await(e.onOrderPress(false, true));
    ASSERT_EQ(checkouts.size(), 3u);
    const CheckoutArgs& a = checkouts[2];
    ASSERT_TRUE(a.historique);
    EXPECT_EQ(a.historique->id, "C1");
    EXPECT_EQ(a.reduction, 250);
    EXPECT_EQ(a.reductionSource, QString("coupon"));
    EXPECT_FALSE(a.commandeEnGros);
    EXPECT_EQ(a.affecterStock, true);
    EXPECT_TRUE(a.proformat);
}

TEST_F(OrderPress, AResumedDraftGoesWithEveryPressWithItsId) {
    const CommandeBrouillon draft = CommandeBrouillon::fromJson("D1", Map{{"boutique", Map{{"id", "B1"}}}}, world.clock);
    SellingArgs args{shop};
    args.commandeBrouillon = draft;
    // The cart has to survive the first press; emptied, it would stop the second one at the
    // empty-cart notice and leave a single checkout.
    checkoutEmptiesCart = false;
    auto c = withSavon(args);
    await(c->onOrderPress());
    await(c->onOrderPress());
    ASSERT_EQ(checkouts.size(), 2u);
    // The first checkout closed without a result, so the draft is not used up and the second press
    // carries the same id.
    for (const CheckoutArgs& a : checkouts) {
        ASSERT_TRUE(a.brouillon);
        EXPECT_EQ(a.brouillon->value("id").toString(), "D1");
    }
}

TEST_F(OrderPress, TheCashGuardStopsASaleButNotAProForma) {
    guardAnswer = false;
    auto c = withSavon(SellingArgs{shop});
    await(c->onOrderPress());
    EXPECT_EQ(guards, 1);
    EXPECT_TRUE(checkouts.empty());
    // The refused sale leaves the line in place, which lets the same controller press again below.
    EXPECT_EQ(c->panier().size(), 1);

    checkoutAnswer = result(Value("3000"));
    await(c->onOrderPress(false, true));
    // Still one call: a pro-forma does not ask the guard at all, rather than asking and ignoring
    // the refusal.
    EXPECT_EQ(guards, 1);
    ASSERT_EQ(checkouts.size(), 1u);
    EXPECT_TRUE(checkouts[0].proformat);
    EXPECT_TRUE(displays->thankYous.empty());  // a pro-forma thanks nobody
    EXPECT_EQ(printSheets, std::vector<QString>{"C7"});  // but is followed by the same after-sale step
}

TEST_F(OrderPress, ASavedSaleThanksTheCustomerEndsTheEditAndRunsTheAfterSaleStep) {
    const Map m{{"numero_commande", "N-1"}, {"lignes", Array{}}, {"boutique", Map{{"id", "B1"}}}};
    const Commande edited = Commande::fromJson("C1", m, world.clock);
    // Stores the edit as a running one, so that the loop can check that the sale removes it. It is
    // written once: the first turn sees it go, the later ones that it stays away.
    EditingCommandeSession(world.kv(), session, world.clock).save("B1", edited, false);
    struct Case {
        Value montant;
        Value number;
        qint64 shown;
        QString numero;
    };
    // The amount is read from its text; missing or unreadable, the screen's total stands in.
    const std::vector<Case> cases{{Value("25000"), Value("N-7"), 25000, "N-7"},
                                  {Value(18000), Value(42), 18000, "42"},
                                  {Value(), Value(), 3000, ""},
                                  {Value("beaucoup"), Value("N-8"), 3000, "N-8"}};
    for (const Case& k : cases) {
        displays->thankYous.clear();
        printSheets.clear();
        // Each turn needs a new controller, because a saved sale ends the edit and empties the
        // cart of the one that made it.
        auto c = withSavon(SellingArgs{shop, false, edited});
        // Checked before the press, since the last two cases fall back on this amount: 3 units at
        // 1000. Afterwards the total is 0 and could no longer explain a wrong figure.
        ASSERT_EQ(c->total(), 3000);
        checkoutAnswer = result(k.montant, k.number);
        await(c->onOrderPress());
        ASSERT_EQ(displays->thankYous.size(), 1u);
        EXPECT_EQ(displays->thankYous.front().first, k.shown);
        EXPECT_EQ(displays->thankYous.front().second, k.numero);
        EXPECT_TRUE(c->panier().isEmpty());
        EXPECT_EQ(c->total(), 0);
        EXPECT_FALSE(c->activeCommande());
        EXPECT_FALSE(EditingCommandeSession(world.kv(), session, world.clock).loadForBoutique("B1"));
        // The after-sale step gets the order the checkout answered with, C7, and not the edited
        // C1.
        EXPECT_EQ(printSheets, std::vector<QString>{"C7"});
    }
}

TEST_F(OrderPress, ACheckoutClosedWithoutResultIsReadBackAndEndsNothing) {
    const Map m{{"numero_commande", "N-1"}, {"lignes", Array{}}, {"boutique", Map{{"id", "B1"}}}};
    auto c = withSavon(SellingArgs{shop, false, Commande::fromJson("C1", m, world.clock)});
    // A draft saved in the checkout emptied the cart: the screen shows what the store holds.
    await(c->onOrderPress());
    EXPECT_TRUE(c->panier().isEmpty());
    EXPECT_EQ(c->total(), 0);
    // The cart follows the store, but without a result no sale has ended, so the edit stays active
    // and nobody is thanked.
    EXPECT_TRUE(c->activeCommande());
    EXPECT_TRUE(displays->thankYous.empty());
    EXPECT_TRUE(printSheets.empty());
}

TEST_F(OrderPress, AHospitalityPressSavesWithTheAssignmentItGets) {
    // For this kind of shop the press goes through the table assignment, and the order is written
    // to the store without passing by the replaced checkout.
    shop = makeShop("Restauration", false);
    storeShop();
    openCash();
    int plans = 0, choices = 0;
    bool skip = false;
    RestaurantAssignment answer;
    auto h = hooks();
    h.loadTableFloorPlan = [&] { ++plans; };
    // The hooks hold skip, answer and the counters by reference, so changing a local variable
    // below changes what the next press meets.
    h.shouldSkipHospitalityAssignment = [&]() -> QCoro::Task<bool> { co_return skip; };
    h.selectTable = [&]() -> QCoro::Task<RestaurantAssignment> {
        ++choices;
        co_return answer;
    };
    signInAs(Utilisateur::fromJson("S1", userMap("S1", "Moussa", QStringLiteral("Serveur"))));
    // One press on a new controller, returning the lines left in its cart: 1 means that nothing
    // was sold, 0 that the order was saved and the cart emptied.
    const auto press = [&](SellingArgs args) {
        SellingController c(std::move(args), nav, context(), neighbours(), h);
        await(c.startAndWait());
        await(c.addOrRemoveItemInCart(savon, savon.primaryConditionnement()));
        await(c.onOrderPress());
        return c.panier().size();
    };
    const auto orders = [&] { return await(world.db().collection("commandes").get()).docs(); };

    // Closing the choice without choosing saves nothing and keeps the cart.
    answer.userClose = true;
    EXPECT_EQ(press(SellingArgs{shop}), 1);
    EXPECT_EQ(choices, 1);
    EXPECT_TRUE(orders().empty());
    // The abandoned press kept its line on purpose; it is removed here so that the next controller
    // starts without it.
    await(Panier::empty(TestWorld::kv()));

    // Without tables or servers the order is saved at once, for nobody.
    skip = true;
    EXPECT_EQ(press(SellingArgs{shop}), 0);
    EXPECT_EQ(choices, 1);
    ASSERT_EQ(orders().size(), 1u);
    EXPECT_TRUE(orders().front().data().value("table").isNull());

    // An edit keeps its own table without the choice and without loading the plan.
    const int plansBefore = plans;
    const Map table{{"id", "T3"}, {"nom", "Table 3"}};
    const Map m{{"numero_commande", "N-1"}, {"lignes", Array{}}, {"boutique", Map{{"id", "B1"}}},
                {"table", table}, {"restaurant", true}, {"montant_total", 0}, {"credit", 0}};
    await(world.db().collection("commandes").doc("C1").set(m));
    skip = false;
    press(SellingArgs{shop, false, Commande::fromJson("C1", m, world.clock)});
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(plans, plansBefore);
    // Reads the stored order again after the press, so the table is checked in what was saved and
    // not in the arguments passed in.
    const Map saved = await(world.db().collection("commandes").doc("C1").get()).data();
    EXPECT_EQ(saved.value("table").toMap().value("id").toString(), "T3");
}

namespace {
// Fails in the thanks, a step that comes after the sale is saved, and keeps the other recorders as
// they are.
struct RefusingThanks : RecordingDisplays {
    void showThankYou(const Boutique&, qint64, const QString&) override { throw std::runtime_error("display gone"); }
};
}  // namespace

TEST_F(OrderPress, ASavedSaleStaysSavedWhateverFailsAfterItAndAFailureBeforeKeepsTheCart) {
    const Map m{{"numero_commande", "N-1"}, {"lignes", Array{}}, {"boutique", Map{{"id", "B1"}}}};
    const Commande edited = Commande::fromJson("C1", m, world.clock);
    EditingCommandeSession(world.kv(), session, world.clock).save("B1", edited, false);
    displays = std::make_shared<RefusingThanks>();
    auto c = withSavon(SellingArgs{shop, false, edited});
    checkoutAnswer = result(Value("3000"));
    await(c->onOrderPress());
    // The failed display is not reported as an error: the sale is saved, and a message saying
    // otherwise could lead to selling it twice.
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(c->panier().isEmpty());
    EXPECT_EQ(c->total(), 0);
    EXPECT_FALSE(c->activeCommande()) << "the next sale must not edit the one just sold";
    EXPECT_EQ(printSheets, std::vector<QString>{"C7"});

    // Before the save: the cash guard or the checkout itself throws.
    for (const bool inGuard : {true, false}) {
        ports.guardSale = [inGuard](Boutique, bool) -> QCoro::Task<bool> {
            if (inGuard) throw std::runtime_error("cash session unreadable");
            co_return true;
        };
        answerCheckout(nav, [](CheckoutArgs) -> QCoro::Task<std::optional<CheckoutResult>> {
            throw std::runtime_error("checkout failed");
            // Not reached, but it makes the lambda a coroutine: the exception is then carried by
            // the task to whoever awaits it, instead of leaving the call itself.
            co_return std::nullopt;
        });
        errors.clear();
        auto d = withSavon(SellingArgs{shop});
        await(d->onOrderPress());
        ASSERT_EQ(errors.size(), 1u) << inGuard;
        EXPECT_EQ(errors.front().second, AppTranslations::tr("error_saving_order"));
        EXPECT_EQ(d->panier().size(), 1);
        // The line must remain in the stored cart too, not just on the screen that failed.
        EXPECT_EQ(await(LocalPanier::recupererPanier(TestWorld::kv())).size(), 1);
        // Without this the second turn would find the line kept by the first.
        await(Panier::empty(TestWorld::kv()));
    }
}
