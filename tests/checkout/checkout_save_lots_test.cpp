/*
 * Sells five units of a product kept in dated lots, then reads back each lot, the stock and the
 * next expiry date. The fixture stores the shop, the product and its lots; the test opens the
 * register, fills the cart, loads the payment page, pays and saves. The register has to be open
 * first, since a paid sale is refused without a session.
 */
#include "checkout/checkout_save.h"
#include "foundation/write_guard_service.h"
#include "checkout_world.h"

#include "foundation/local_keys.h"
#include "support/session_world.h"
#include "yes_questions.h"
#include "support/test_sale_write.h"

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;

class CheckoutSaveLotsTest : public ::testing::Test, public CheckoutWorld {
protected:
    YesQuestions questions{false};
    // The stock of 13 is the sum of the three lots stored below: 6 + 3 + 4.
    const Map lait{{"id", "lait"}, {"nom", "Lait"}, {"prix_vente", 1000}, {"suivre_stock", true}, {"suivre_peremption", true}, {"stock", 13}};

    CheckoutSaveLotsTest() {
        useSession(world);
        await(world.db().collection("boutiques").doc("B1").set(
            Map{{"nom", "Chez Awa"}, {"caisse", true}, {"suivre_peremption", true}, {"entreprise", Map{{"id", "E1"}}}}));
        await(world.db().collection("produits").doc("lait").set(lait));
        // Stored out of expiry order: the save must not take them as read.
        lot("mar", 6, "2026-03-01");
        lot("jan", 3, "2026-01-20");
        lot("feb", 4, "2026-02-10");
    }
    void lot(const QString& id, qint64 quantite, const QString& date) {
        await(world.db().collection("lots_produits").doc(id).set(
            Map{{"boutique_id", "B1"}, {"produit_id", "lait"}, {"numero_lot", id}, {"date_peremption", date}, {"quantite", quantite}}));
    }
    qint64 lotLeft(const QString& id) { return await(world.db().collection("lots_produits").doc(id).get()).data().value("quantite").toInt(); }
};

TEST_F(CheckoutSaveLotsTest, ASaleTakesTheFirstExpiringLotsFirstAndNamesTheNextExpiry) {
    ASSERT_TRUE(await(Caisse::openDailyCashRegister(shop(), 0, till())));
    Boutique b = shop();
    b.suivrePeremption = true;
    world.kv().write(LocalKeys::panier(user.id),
                     Value(Array{Map{{"id", "l1"}, {"produit", lait}, {"quantite", 5}, {"conditionnement", Map{{"prix_vente", 1000}}}}}));
    CheckoutArgs a;
    a.boutique = b;
    auto page = std::make_unique<PaiementPageState>(world.clock, TestWorld::kv(), world.db(), world.guard(), &world.session(), a, std::make_shared<NoPrompts>());
    await(page->loadData());
    await(page->choosePaymentMethod(Map{{"nom", "Cash"}}, 5000));
    // The sale of 5 empties jan (3) and takes the other 2 from feb, leaving 2 of its 4; mar is not
    // touched. Stock goes from 13 to 8.
    const auto o = await(CheckoutSave::save(*page, questions, worldSaleWrite(world)));
    settle();
    ASSERT_TRUE(o.result) << o.message.toStdString();
    EXPECT_EQ(lotLeft("jan"), 0);
    EXPECT_EQ(lotLeft("feb"), 2);
    EXPECT_EQ(lotLeft("mar"), 6);
    const Map produit = await(world.db().collection("produits").doc("lait").get()).data();
    EXPECT_EQ(produit.value("stock"), Value(8));
    // jan is empty by now, so its earlier date no longer counts and feb, with 2 left, gives the
    // next expiry.
    EXPECT_EQ(produit.value("prochaine_peremption"), Value("2026-02-10"));
}

}  // namespace
