/*
 * Checks the rules of the selling screen's cart through its controller: stock limits, wholesale
 * and hand-typed prices, clearing, barcode search and the way lines are stored. Tests change the
 * cart with awaited calls, then read back its lines, total and reduction, along with the errors
 * the fixture collects. The lines are kept both by the controller and in the key-value store, so
 * emptying the store directly has to be followed by loadPanier(). Keypad replies are queued in
 * keypadAnswers before the call that asks for them.
 */
#include "selling_world.h"

#include "catalogue/offline_produit_cache.h"
#include "foundation/app_translations.h"
#include "orders/local_panier.h"

#include <gtest/gtest.h>

using namespace selling_fixture;

namespace {

class CartRules : public ::testing::Test, public World {
protected:
    // Built before the test body runs, with the fixture's default shop. A test that changes the
    // shop, the arguments or the hooks has to build the controller again.
    std::unique_ptr<SellingController> c = controller();

    // Adds n of the packaging; whether the cart took it.
    bool add(const Produit& p, const Map& pk, qint64 n = 1) {
        // Success needs both no new error and a quantity raised by exactly n, so a refusal that
        // reports nothing still returns false.
        const auto before = c->cartQuantityFor(p);
        const auto errorsBefore = errors.size();
        // As used in these tests, the first flag adds or lowers, the third makes the number the
        // line's new quantity instead of a step, and the fourth turns a shortage into an
        // exception.
        await(c->addOrRemoveItemInCart(p, pk, SellingController::CartChange{true, n, false, false}));
        return errors.size() == errorsBefore && c->cartQuantityFor(p) == before + n;
    }
    // Sums the product's lines in base units: 2 single units and one carton of 12 give 14.
    qint64 units(const QString& id) {
        qint64 n = 0;
        for (const Panier& l : c->panier())
            if (l.produit.value("id").toString() == id) n += l.quantite * Panier::unitesParConditionnement(l.conditionnement);
        return n;
    }
};

}  // namespace

TEST_F(CartRules, StockCountsEveryLineOfTheProductInBaseUnits) {
    const Map unite = pack("riz_u", "Unité", 1, 1000), carton = pack("riz_c", "Carton", 12, 11000),
              paquet = pack("riz_p", "Paquet", 6, 5500);
    const Produit riz10 = produit("riz", 1000, true, 10, Array{unite, carton});
    // One carton is 12 units against a stock of 10. Ten single units then fit exactly, and the
    // eleventh is refused.
    EXPECT_FALSE(add(riz10, carton));
    EXPECT_EQ(errors.back().second, AppTranslations::tr("insufficient_quantity_stock"));
    EXPECT_TRUE(add(riz10, unite, 10));
    EXPECT_FALSE(add(riz10, unite));
    // Starts the second half with an empty cart; the reload makes the controller drop the lines it
    // still holds.
    await(Panier::empty(TestWorld::kv()));
    await(c->loadPanier());

    const Produit riz30 = produit("riz", 1000, true, 30, Array{unite, carton, paquet});
    ASSERT_TRUE(add(riz30, unite, 2));
    EXPECT_TRUE(add(riz30, carton));
    EXPECT_EQ(units("riz"), 14);
    EXPECT_TRUE(add(riz30, carton));
    EXPECT_EQ(units("riz"), 26);
    EXPECT_FALSE(add(riz30, carton));  // 38
    // Lowering a carton, then a pack of 6 beside the units: a second carton would make 32.
    await(c->addOrRemoveItemInCart(riz30, carton, SellingController::CartChange{false, 1, false, false}));
    ASSERT_TRUE(add(riz30, paquet));
    EXPECT_EQ(units("riz"), 20);
    EXPECT_FALSE(add(riz30, carton));
    // Typing 3 cartons on the carton line (36 units) is refused whatever the others hold.
    await(c->addOrRemoveItemInCart(riz30, carton, SellingController::CartChange{true, 3, true, false}));
    EXPECT_EQ(units("riz"), 20);

    // Stock is not tracked for this product, so a quantity of 100 passes with a stock of 0.
    const Produit libre = produit("eau", 500, false, 0);
    EXPECT_TRUE(add(libre, libre.primaryConditionnement(), 100));
}

TEST_F(CartRules, RestoreFailsWithTheShortageTextAndLoweringToZeroRemovesTheLine) {
    const Produit p = produit("huile", 2000, true, 1);
    EXPECT_THROW(await(c->addOrRemoveItemInCart(p, p.primaryConditionnement(), SellingController::CartChange{true, 2, false, true})),
                 std::runtime_error);
    // EXPECT_THROW checks only the type, so the call is repeated to read the text.
    try {
        await(c->addOrRemoveItemInCart(p, p.primaryConditionnement(), SellingController::CartChange{true, 2, false, true}));
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Quantité insuffisante en stock pour ce produit.");
    }
    // The shortage was thrown to the caller and not also reported on the screen.
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(add(p, p.primaryConditionnement()));
    // The line holds 1, so lowering it by 1 must remove it, not leave a line with quantity 0.
    await(c->addOrRemoveItemInCart(p, p.primaryConditionnement(), SellingController::CartChange{false, 1, false, false}));
    EXPECT_TRUE(c->panier().isEmpty());
}

TEST_F(CartRules, AZeroPriceAsksTheKeypad) {
    const Produit p = produit("service", 0, false, 0);
    EXPECT_FALSE(add(p, p.primaryConditionnement()));  // dismissed: nothing
    EXPECT_EQ(keypadTitles.size(), 1u);
    // With an answer queued, the typed 500 becomes the line's price; before, with none queued, the
    // keypad counted as dismissed.
    keypadAnswers = {500};
    EXPECT_TRUE(add(p, p.primaryConditionnement()));
    ASSERT_EQ(c->panier().size(), 1);
    EXPECT_EQ(c->total(), 500);
    EXPECT_EQ(c->panier().front().produit.value("prix_vente").toInt(), 500);
}

TEST_F(CartRules, WholesaleFromItsThresholdIsNoReduction) {
    const Produit p = produit("sucre", 1000, false, 0, {}, Map{{"prix_gros", 800}, {"seuil_gros", 10}});
    struct Case {
        qint64 quantite;
        bool venteEnGros;
        qint64 total;
    };
    // The wholesale price of 800 applies from 10 pieces: 9 x 1000 = 9000, but 10 x 800 = 8000.
    // With the wholesale switch on, a single piece already costs 800.
    for (const Case& k : {Case{9, false, 9000}, Case{10, false, 8000}, Case{1, true, 800}}) {
        // Without a fresh cart the quantities would add up from case to case and cross the
        // threshold.
        await(Panier::empty(TestWorld::kv()));
        await(c->loadPanier());
        c->setVenteEnGros(k.venteEnGros);
        ASSERT_TRUE(add(p, p.primaryConditionnement(), k.quantite));
        EXPECT_EQ(c->total(), k.total) << k.quantite;
        // The wholesale price counts as the normal price here, so the gap to 1000 is not shown as
        // a discount.
        EXPECT_EQ(c->reduction(), 0) << k.quantite;
    }
    EXPECT_TRUE(c->peutActiverVenteEnGros());
}

TEST_F(CartRules, HandPricesKeepTheFirstPriceAndCountAsReduction) {
    shop = makeShop({}, true, Map{{"small_price", true}});
    c = controller();
    const Produit p = produit("savon", 1000, false, 0);
    ASSERT_TRUE(add(p, p.primaryConditionnement(), 3));
    // Two edits in a row: the second must not take 900 as the original price. The reduction is 3 x
    // (1000 - 800) = 600; measured from 900 it would be 300.
    for (qint64 price : {900, 800}) {
        keypadAnswers = {price};
        await(c->editCartItemPrice(c->panier().front()));
    }
    EXPECT_EQ(c->panier().front().produit.value("prix_original").toInt(), 1000);
    EXPECT_EQ(c->total(), 2400);
    EXPECT_EQ(c->reduction(), 600);
    // A typed 0 is ignored, so the price stays at 800.
    keypadAnswers = {0};
    await(c->editCartItemPrice(c->panier().front()));
    EXPECT_EQ(c->total(), 2400);
}

TEST_F(CartRules, WithoutSmallPriceOnlyAHigherPriceApplies) {
    const Produit p = produit("savon", 1000, false, 0);
    ASSERT_TRUE(add(p, p.primaryConditionnement()));
    // The three prices are typed on the same line, so their order matters: 1200 comes last because
    // it would become the starting price of the cases after it.
    for (auto [typed, expected] : {std::pair<qint64, qint64>{900, 1000}, {1000, 1000}, {1200, 1200}}) {
        keypadAnswers = {typed};
        await(c->editCartItemPrice(c->panier().front()));
        EXPECT_EQ(c->total(), expected) << typed;
    }
}

TEST_F(CartRules, WithSeveralPackagingsThePriceGoesToTheLinesPackaging) {
    shop = makeShop({}, true, Map{{"small_price", true}});
    c = controller();
    const Map unite = pack("riz_u", "Unité", 1, 1000), carton = pack("riz_c", "Carton", 12, 11000);
    const Produit riz = produit("riz", 1000, false, 0, Array{unite, carton});
    ASSERT_TRUE(add(riz, carton, 2));
    ASSERT_TRUE(add(riz, unite, 1));
    keypadAnswers = {10000};
    // The carton line was added first, so it is the front one. Its 2 cartons drop from 11000 to
    // 10000, a reduction of 2000, and the original price kept is the carton's, not the product's
    // 1000. The unit line stays untouched.
    await(c->editCartItemPrice(c->panier().front()));
    EXPECT_EQ(c->total(), 2 * 10000 + 1000);
    EXPECT_EQ(c->reduction(), 2000);
    EXPECT_EQ(c->panier().front().produit.value("prix_original").toInt(), 11000);
    EXPECT_FALSE(c->panier().back().produit.contains("prix_original"));
    EXPECT_EQ(c->cartItemTitle(c->panier().front()), "riz (Carton)");
}

TEST_F(CartRules, ClearingIsRefusedDuringAnEditUntilTheEditIsCancelled) {
    const Produit p = produit("the", 700, false, 0);
    Commande edited = Commande::fromJson("C1", Map{{"numero_commande", "N1"}, {"boutique", shop.toJson()}}, world.clock);
    // Passing an existing order to the controller is what puts it in edit mode.
    c = controller(SellingArgs{shop, false, edited});
    ASSERT_TRUE(add(p, p.primaryConditionnement()));
    await(c->clearCart());
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().second, AppTranslations::tr("cannot_empty_cart_for_update"));
    EXPECT_EQ(c->panier().size(), 1);
}

TEST_F(CartRules, ClearingTheCartAsksFirstAndANoKeepsIt) {
    std::vector<QString> asked;
    bool answer = false;
    SellingScreenHooks h = hooks();
    // Captures the answer by reference, so the loop can change the reply without building another
    // controller.
    h.confirm = [&](QString title, QString text, QString, QString) -> QCoro::Task<bool> {
        EXPECT_EQ(title, AppTranslations::tr("empty_cart_confirm_title"));  // the question, not "Panier vide"
        asked.push_back(text);
        co_return answer;
    };
    c = std::make_unique<SellingController>(SellingArgs{shop}, nav, context(), neighbours(), h);
    const Produit p = produit("the", 700, false, 0);
    ASSERT_TRUE(add(p, p.primaryConditionnement()));
    // The no comes first, since it must leave a line for the yes to clear.
    for (const bool yes : {false, true}) {
        answer = yes;
        await(c->clearCart());
        EXPECT_EQ(c->panier().size(), yes ? 0u : 1u) << yes;
    }
    EXPECT_EQ(asked, std::vector<QString>(2, AppTranslations::tr("empty_cart_confirmation")));
    await(c->clearCart());  // nothing left to throw away: nothing asked
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(AppTranslations::text("fr_FR", "empty_cart_confirm_title"), "Vider le panier ?");
}

TEST_F(CartRules, BarcodesAreFoundTrimmedAndAnEmptyCodeQueriesNothing) {
    OfflineProduitCache::save(world.kv(), world.clock, shop.id, {produit("lait", 900, false, 0, {}, Map{{"code_barres", Array{"6111"}}})});
    EXPECT_EQ(await(c->findProduitByBarcode("")), std::nullopt);
    // The blank code returned before the search list was loaded; the first real code loads it.
    EXPECT_FALSE(c->searchProduitsLoaded());
    const auto found = await(c->findProduitByBarcode("  6111 "));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "lait");
    EXPECT_TRUE(c->searchProduitsLoaded());
    // Search ignores case and also matches inside the category name and the barcode.
    EXPECT_EQ(c->searchProduits("LAI").size(), 1u);
    EXPECT_EQ(c->searchProduits("réal").size(), 1u);  // the category "Céréales"
    EXPECT_EQ(c->searchProduits("611").size(), 1u);
}

TEST_F(CartRules, AScanWritesItsLineAloneAndAReopenedStoreFindsTheSameCart) {
    std::vector<Produit> ps;
    // Four products with one line each, so p2 sits at index 2, the index expected in the written
    // key.
    for (int i = 0; i < 4; ++i) {
        ps.push_back(produit(QStringLiteral("p%1").arg(i), 1000 + i, true, 50));
        ASSERT_TRUE(add(ps.back(), ps.back().primaryConditionnement()));
    }
    QStringList written;
    const auto seen = QObject::connect(&world.kv(), &platform::KeyValueStore::changed, [&](const QString& k) {
        if (k.contains(QStringLiteral("panier"))) written << k;  // the cart's keys
    });
    ASSERT_TRUE(add(ps[2], ps[2].primaryConditionnement(), 2));
    QObject::disconnect(seen);
    // Adding to an existing line writes that line's key and no other cart key.
    EXPECT_EQ(written, QStringList{LocalPanier::cleLigne(cashier.id, 2)});
    // p1 had quantity 1, so its line goes, from the middle of the cart, and three remain to
    // compare.
    await(c->addOrRemoveItemInCart(ps[1], ps[1].primaryConditionnement(), SellingController::CartChange{false, 1, false, false}));

    // The screen's lines are the stored ones, and a store reopened as after a crash holds them.
    const auto asStored = [](const QList<Panier>& lines) {
        Array out;
        for (const Panier& l : lines) out.push_back(l.toJson());
        return out;
    };
    const Array shown = asStored(c->panier());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(asStored(await(LocalPanier::recupererPanier(TestWorld::kv()))), shown);
    const QString folder = world.kv().folder();
    // Flushing and closing before opening the same folder means the lines have to come from the
    // saved data; the new controller starts without any memory of the cart.
    world.kv().flush();
    world.kv().close();
    world.kv().open(folder);
    c = controller();
    await(c->loadPanier());
    EXPECT_EQ(asStored(c->panier()), shown);
    // One piece from the first round and two from the later scan.
    EXPECT_EQ(units("p2"), 3);
}
