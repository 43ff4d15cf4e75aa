// The checkout's discount, coupon and voucher: the page's rules, and what the sale save moves
// on the voucher balances (only the save, in the sale's own batch).
#include "checkout/checkout_save.h"
#include "foundation/write_guard_service.h"
#include "checkout/paiement_page_state.h"
#include "checkout_world.h"

#include "foundation/local_keys.h"
#include "orders/customer.h"
#include "sale/social_promotion.h"
#include "support/session_world.h"
#include "yes_questions.h"
#include "support/test_sale_write.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;

// Every question answered so that the save goes on.
class DiscountsTest : public ::testing::Test, public CheckoutWorld {
protected:
    YesQuestions questions;

    // The VAT rate is zero, so the amount due equals the cart's 12,345 until a discount applies.
    // The vouchers start at 5,000 for K1 and 800 for K2, the figures the later balances are worked
    // out from.
    DiscountsTest() {
        useSession(world);
        storeShop("GNF");
        storeCartOf(12345);
        await(Customer::doc(world.db(), "K1").set(Map{{"nom", "Awa"}, {"telephone", "620"}, {"carte_reduction", 5000}, {"boutique", Map{{"id", "B1"}}}}));
        await(Customer::doc(world.db(), "K2").set(Map{{"nom", "Binta"}, {"carte_reduction", 800}, {"boutique", Map{{"id", "B1"}}}}));
    }
    void storeShop(const QString& devise) {
        await(world.db().collection("boutiques").doc("B1").set(
            Map{{"nom", "Chez Awa"}, {"caisse", true}, {"tva", 0.0}, {"devise", devise}, {"entreprise", Map{{"id", "E1"}}}}));
    }
    // One untaxed line worth amount.
    void storeCartOf(qint64 amount) {
        // Product and pack carry the same price and the quantity is 1, so the subtotal is exactly
        // the amount and no price counts as lowered.
        const Map p{{"id", "riz"}, {"nom", "Riz"}, {"prix_vente", amount}};
        world.kv().write(LocalKeys::panier(user.id),
                         Value(Array{Map{{"id", "riz-l"}, {"produit", p}, {"quantite", 1}, {"conditionnement", Map{{"prix_vente", amount}}}}}));
    }
    // Loads the page before returning it. The shop and cart are read from the stores, so a test
    // that wants another currency or total must store it before calling this.
    std::unique_ptr<PaiementPageState> page(const QString& devise = "GNF", std::optional<Commande> historique = {}) {
        CheckoutArgs a;
        a.boutique = shop("B1", true, devise);
        a.historique = std::move(historique);
        auto p = std::make_unique<PaiementPageState>(world.clock, TestWorld::kv(), world.db(), world.guard(), &world.session(), a, std::make_shared<NoPrompts>());
        await(p->loadData());
        return p;
    }
    Customer customer(const QString& id) { return Customer::fromJson(id, await(Customer::find(world.db(), world.guard(), id)).data()); }
    // Settles first, then reads the stored document again, so the figure includes commits still
    // running in the background and not the copy a page holds.
    qint64 balance(const QString& id) {
        settle();
        return await(Customer::find(world.db(), world.guard(), id)).data().value("carte_reduction").toInt();
    }
    // Runs the real sale save with the page's current state, then settles so that a following read
    // sees what was committed.
    CheckoutSave::Outcome save(PaiementPageState& p) {
        auto o = await(CheckoutSave::save(p, questions, worldSaleWrite(world)));
        settle();
        return o;
    }
    // Opens today's session with nothing in the till. A failed ASSERT returns from this helper
    // alone, so the calling test would carry on without a session.
    void openToday() { ASSERT_TRUE(await(Caisse::openDailyCashRegister(shop(), 0, till()))); }
};

TEST_F(DiscountsTest, AManualDiscountMustStayBelowTheAmountDueAndZeroRemovesIt) {
    auto p = page();
    ASSERT_EQ(p->montantTtc(), 12345);
    QSignalSpy notices(p.get(), &PaiementPageState::notice);
    // The limit is strict: 12,345 would leave nothing due and is refused without touching the
    // discount, while 12,344 leaves 1.
    EXPECT_FALSE(p->applyManualDiscount(12345));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][2].toString(), "discount_exceeds_total");
    EXPECT_EQ(p->reduction(), 0);
    EXPECT_TRUE(p->applyManualDiscount(12344));
    EXPECT_EQ(p->reductionSource(), "remise");
    EXPECT_EQ(p->montantTtc(), 1);
    EXPECT_TRUE(p->applyManualDiscount(0));
    EXPECT_EQ(p->reduction(), 0);
    EXPECT_EQ(p->reductionSource(), "");
    EXPECT_EQ(p->montantTtc(), 12345);
}

TEST_F(DiscountsTest, CouponsAreWorkedOutOnTheUndiscountedSubtotalAndRemovedToNothing) {
    auto p = page();
    ASSERT_TRUE(p->applyManualDiscount(2000));
    EXPECT_EQ(p->couponSubtotal(), 12345);  // the discount in force does not count

    SocialPromotion percent;
    percent.type = "percent";
    percent.valeur = 10;
    SocialPromotion fixed;
    fixed.type = "fixed";
    fixed.valeur = 50000;
    // Ten percent of 12,345 is 1,234.5, rounded up to 1,235. The fixed 50,000 is cut to 12,344,
    // one below the subtotal, so that something remains due.
    EXPECT_EQ(percent.computeDiscountAmount(p->couponSubtotal()), 1235);
    EXPECT_EQ(fixed.computeDiscountAmount(p->couponSubtotal()), 12344);

    // The coupon replaces the manual discount instead of adding to it: 12,345 - 1,235 = 11,110.
    // Clearing it does not bring the earlier 2,000 back.
    p->applyCoupon("P1", "NOEL", 1235);
    EXPECT_EQ(p->reductionSource(), "coupon");
    EXPECT_EQ(p->couponCode(), QString("NOEL"));
    EXPECT_EQ(p->montantTtc(), 11110);
    p->clearCoupon();
    EXPECT_EQ(p->reduction(), 0);
    EXPECT_FALSE(p->couponId());
    EXPECT_EQ(p->montantTtc(), 12345);
}

TEST_F(DiscountsTest, TheVoucherIsCheckedAgainstTheBalanceAndTheAmountDue) {
    auto p = page();
    p->chooseClient(customer("K1"));
    EXPECT_EQ(p->voucherAmountPrefill(), "5000");
    QSignalSpy notices(p.get(), &PaiementPageState::notice);
    struct Case {
        QString typed;
        QString refusal;  // empty: accepted
    };
    // Zero and unreadable text get the same refusal, 5,001 is one above the balance, and the full
    // 5,000 passes. Every attempt, accepted or not, gives exactly one notice.
    for (const Case& c : std::vector<Case>{{"0", "amount_must_positive"}, {"abc", "amount_must_positive"},
                                          {"5001", "amount_exceeds_available"}, {"5000", ""}}) {
        notices.clear();
        EXPECT_EQ(p->useVoucher(c.typed), c.refusal.isEmpty()) << c.typed.toStdString();
        ASSERT_EQ(notices.size(), 1);
        if (!c.refusal.isEmpty()) EXPECT_EQ(notices[0][1].toString(), c.refusal);
    }
    EXPECT_EQ(p->reductionSource(), "bon_achat");
    EXPECT_EQ(p->montantTtc(), 7345);

    // More than is due is refused even within the balance.
    storeCartOf(3000);
    // The balance is 5,000 but only 3,000 is due, so 4,000 passes the first limit and fails the
    // second.
    auto small = page();
    small->chooseClient(customer("K1"));
    notices.clear();
    QSignalSpy smallNotices(small.get(), &PaiementPageState::notice);
    EXPECT_FALSE(small->useVoucher("4000"));
    EXPECT_EQ(smallNotices[0][1].toString(), "amount_exceeds_order_total");

    // A cents currency: the prefilled major amount reads back as the stored balance.
    storeShop("USD");
    // 1250 is held in cents and shown as "12,50"; reading that text back must give 1250 again, not
    // 12 or 125000. The cart of 3000 stored above is large enough to take it.
    await(Customer::doc(world.db(), "K3").set(Map{{"nom", "Cents"}, {"carte_reduction", 1250}}));
    auto usd = page("USD");
    usd->chooseClient(customer("K3"));
    EXPECT_EQ(usd->voucherAmountPrefill(), "12,50");
    EXPECT_TRUE(usd->useVoucher(usd->voucherAmountPrefill()));
    EXPECT_EQ(usd->reduction(), 1250);
}

TEST_F(DiscountsTest, AllocationsAreAPercentOfTheAmountDueBetween1And100) {
    auto p = page();
    p->chooseClient(customer("K2"));
    // Ten percent of 12,345 is 1,234.5, rounded up to 1,235. K2's balance of 800 plays no part,
    // because an allocation is credit to be given, not spent.
    EXPECT_EQ(p->voucherAllocationFor(PaiementPageState::voucherPercent("10")), 1235);
    for (const char* refused : {"0.5", "100.5", "", "x"}) EXPECT_FALSE(p->allocateVoucher(refused)) << refused;
    EXPECT_EQ(p->pendingVoucherAllocation(), 0);
    EXPECT_TRUE(p->allocateVoucher("100"));
    EXPECT_EQ(p->pendingVoucherAllocation(), 12345);
    // A comma works as the decimal mark, and the new allocation replaces the 12,345 set before it.
    EXPECT_TRUE(p->allocateVoucher("10,0"));
    EXPECT_EQ(p->pendingVoucherAllocation(), 1235);
    EXPECT_EQ(p->reduction(), 0);  // the page's discount is not touched
}

TEST_F(DiscountsTest, PaymentsEnteredBeforeADiscountStayAndTheSaveRefusesTheExcess) {
    openToday();
    auto p = page();
    await(p->choosePaymentMethod(Map{{"nom", "Cash"}}, 12345));
    // The due falls to 11,345 while the payment stays at 12,345. The page lets this stand; the
    // save is what stops it, and no order may be written.
    ASSERT_TRUE(p->applyManualDiscount(1000));
    EXPECT_EQ(p->paiements().size(), 1u);
    const auto o = save(*p);
    EXPECT_FALSE(o.result);
    EXPECT_EQ(o.title, "excessive_amount");
    EXPECT_TRUE(await(world.db().collection("commandes").get()).empty());
}

TEST_F(DiscountsTest, TheSaleSaveAloneMovesVouchersAndOnlyByWhatIsInForce) {
    openToday();
    // Two uses, then the save: only the second amount leaves the balance, with the sale.
    auto p = page();
    p->chooseClient(customer("K1"));
    ASSERT_TRUE(p->useVoucher("3000"));
    // A second use replaces the first, so 2,000 is in force and 10,345 is due. The allocation is
    // then taken on that reduced amount: 1,034.5, rounded up to 1,035.
    ASSERT_TRUE(p->useVoucher("2000"));
    ASSERT_TRUE(p->allocateVoucher("10"));
    EXPECT_EQ(balance("K1"), 5000);  // nothing before the save
    await(p->choosePaymentMethod(Map{{"nom", "Cash"}}, 10345));
    const auto o = save(*p);
    ASSERT_TRUE(o.result) << o.message.toStdString();
    EXPECT_EQ(o.result->value("commande").toMap().value("reduction"), Value(qint64(2000)));
    // 5,000 - 2,000 + 1,035 = 4,035: the voucher spent and the new credit move together in one
    // save.
    EXPECT_EQ(balance("K1"), 5000 - 2000 + 1035);  // 10 % of the 10,345 due after the voucher

    // An abandoned page and a removed customer take nothing.
    storeCartOf(12345);
    {
        // The inner scope destroys the page before the balance is read, so a movement made on
        // closing would show too.
        auto left = page();
        left->chooseClient(customer("K2"));
        ASSERT_TRUE(left->useVoucher("800"));
        ASSERT_TRUE(left->allocateVoucher("50"));
    }
    EXPECT_EQ(balance("K2"), 800);
    auto removed = page();
    removed->chooseClient(customer("K2"));
    ASSERT_TRUE(removed->useVoucher("800"));
    ASSERT_TRUE(removed->allocateVoucher("50"));
    // Removing the customer must drop both the voucher discount and the pending allocation.
    // Otherwise the save below, which does go through, would carry amounts belonging to nobody.
    removed->chooseClient(std::nullopt);
    EXPECT_EQ(removed->reduction(), 0);
    EXPECT_EQ(removed->pendingVoucherAllocation(), 0);
    ASSERT_TRUE(save(*removed).result);
    EXPECT_EQ(balance("K2"), 800);

    // A draft keeps the discount and takes nothing.
    storeCartOf(12345);
    auto draft = page();
    draft->chooseClient(customer("K2"));
    ASSERT_TRUE(draft->useVoucher("500"));
    // Drafts take their own path, without the sale write, which is why the 500 in force leaves the
    // balance at 800.
    const auto d = await(CheckoutSave::saveCommandeBrouillon(*draft, world.db(), world.guard(), signedIn));
    settle();
    EXPECT_TRUE(d.draftSaved);
    EXPECT_EQ(balance("K2"), 800);
}

TEST_F(DiscountsTest, AnEditedVoucherOrderMovesOnlyTheDifference) {
    openToday();
    auto first = page();
    first->chooseClient(customer("K1"));
    ASSERT_TRUE(first->useVoucher("3000"));
    const auto o = save(*first);
    ASSERT_TRUE(o.result);
    ASSERT_EQ(balance("K1"), 2000);
    const Map stored = o.result->value("commande").toMap();
    // The order is rebuilt from the map the save returned, so the edit starts from the voucher
    // amount that was really recorded.
    const Commande order = Commande::fromJson(stored.value("id").toString(), stored, world.clock);

    storeCartOf(12345);
    auto edit = page("GNF", order);
    ASSERT_EQ(edit->reductionSource(), "bon_achat");
    // Going from 3,000 to 1,000 gives back 2,000, which takes the balance from 2,000 to 4,000.
    // Charging the new amount afresh would leave 1,000.
    ASSERT_TRUE(edit->useVoucher("1000"));  // the customer's copy still says 5,000
    ASSERT_TRUE(save(*edit).result);
    EXPECT_EQ(balance("K1"), 4000);  // 2,000 given back
}

}  // namespace
