/*
 * Drives the payment modal's state from keypad and method to the callback, which here only notes
 * what it was asked to pay. pay() checks the input, makes sure a cash session is open through the
 * register flow, and then awaits onPay. A refusal comes back as an outcome with its texts and
 * leaves `paid` as it was. Tests that aren't about the session call openToday() first, since
 * without a session pay() turns to the opening sheet.
 */
#include "checkout/payment_modal_state.h"
#include "checkout_world.h"

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

#include <stdexcept>

using docdb::Value;

namespace {

struct Paid {
    qint64 amount;
    QString method;
    std::optional<QString> noCheque;
    qint64 tip;
};

class PaymentModalStateTest : public ::testing::Test, public CheckoutWorld {
protected:
    std::vector<Paid> paid;
    QObject gate;  // a callback waits on it when held
    bool hold = false;

    PaymentModalState::Args args(qint64 amount, const QString& currency = "GNF", bool exact = false) {
        PaymentModalState::Args a;
        a.shopId = "B1";
        a.currency = currency;
        a.amount = amount;
        a.exactAmount = exact;
        a.onPay = [this](qint64 v, QString m, std::optional<QString> c, qint64 tip) -> QCoro::Task<void> {
            // The payment is noted before the wait, so a callback that is being held already
            // counts as one entry in `paid`.
            paid.push_back({v, m, c, tip});
            if (hold) co_await qCoro(&gate, &QObject::objectNameChanged);
        };
        return a;
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so later expectations
    // may fail as well.
    void openToday() { ASSERT_TRUE(await(Caisse::openDailyCashRegister(shop(), 0, till()))); }
};

TEST_F(PaymentModalStateTest, AnExactAmountIsPaidAsItStandsOnceAMethodIsChosen) {
    openToday();
    PaymentModalState s(*flow, args(5000, "GNF", true));
    auto refused = await(s.pay());
    EXPECT_EQ(refused.title, "Méthode manquante");
    s.selectMethod("Cash");
    EXPECT_TRUE(await(s.pay()).paid);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].amount, 5000);
    EXPECT_EQ(paid[0].method, "Cash");
    EXPECT_EQ(paid[0].noCheque, std::nullopt);
    EXPECT_EQ(paid[0].tip, 0);
    // In exact mode the keypad isn't locked. The key changes the text, the amount no longer equals
    // 5000, and pay() refuses although a method is chosen.
    s.pressKey("1");
    EXPECT_EQ(await(s.pay()).title, "Montant incorrect");
}

TEST_F(PaymentModalStateTest, ProposedAmountsOpenAsKeypadTextsAndPayUnchanged) {
    openToday();
    struct Case {
        qint64 amount;
        QString text;
        QString preview;
    };
    // Amounts are in cents for USD. The keypad text drops empty decimals, so 1200 opens as "12"
    // while the preview keeps "12,00 $". Paying must read that text back as 1200, not 12.
    for (const Case& c : {Case{1250, "12,50", "12,50 $"}, Case{1200, "12", "12,00 $"}}) {
        PaymentModalState s(*flow, args(c.amount, "USD"));
        EXPECT_EQ(s.keypadText(), c.text);
        EXPECT_EQ(s.preview(), c.preview);
        EXPECT_EQ(s.payLabel(), "Payer " + c.preview);
        s.selectMethod("Orange Money");
        EXPECT_TRUE(await(s.pay()).paid);
        EXPECT_EQ(paid.back().amount, c.amount);
    }
}

TEST_F(PaymentModalStateTest, ZeroOpensEmptyAndIsRefusedUntilTyped) {
    openToday();
    PaymentModalState s(*flow, args(0));
    EXPECT_EQ(s.keypadText(), "");
    EXPECT_EQ(s.preview(), "0 FG");
    EXPECT_EQ(s.payLabel(), "Payer 0 FG");
    s.selectMethod("Cash");
    const auto out = await(s.pay());
    EXPECT_EQ(out.title, "Montant invalide");
    EXPECT_EQ(out.message, "Le montant doit être supérieur à 0.");
    // GNF has no decimals, so the key 5 is an amount of 5.
    s.pressKey("5");
    EXPECT_TRUE(await(s.pay()).paid);
    EXPECT_EQ(paid.back().amount, 5);
}

TEST_F(PaymentModalStateTest, TheChequeNumberGoesWithTheChequeMethodOnly) {
    openToday();
    PaymentModalState s(*flow, args(100));
    s.selectMethod("Chèque");
    EXPECT_TRUE(s.chequeShown());
    s.setChequeNumber("  00123 ");
    EXPECT_TRUE(await(s.pay()).paid);
    EXPECT_EQ(paid.back().noCheque, QString("00123"));
    // Leaving the cheque method clears the number as well as hiding the field, so the next payment
    // carries no number at all rather than an empty one.
    s.selectMethod("Virement bancaire");
    EXPECT_FALSE(s.chequeShown());
    EXPECT_EQ(s.chequeNumber(), "");
    EXPECT_TRUE(await(s.pay()).paid);
    EXPECT_EQ(paid.back().noCheque, std::nullopt);
}

TEST_F(PaymentModalStateTest, WithoutASessionTheOpeningSheetComesFirstAndClosingItPaysNothing) {
    // The shop is stored but no session is opened, so the flow finds the shop and gets as far as
    // its sheet.
    await(Boutique::find(TestWorld::current().db(), "B1").set(shop().toJson()));
    PaymentModalState s(*flow, args(100));
    s.selectMethod("Cash");
    const auto out = await(s.pay());
    EXPECT_FALSE(out.paid);
    EXPECT_TRUE(out.title.isEmpty());  // the declined sheet says enough
    ASSERT_EQ(presenter->sheets.size(), 1u);
    EXPECT_EQ(presenter->sheets[0].mode, CashRegisterFlow::Mode::Open);
    EXPECT_TRUE(paid.empty());
    // Zero is an opening amount here, not a refusal: the sheet now opens a session, and the same
    // pay() goes on to the payment.
    presenter->openWith = 0;
    EXPECT_TRUE(await(s.pay()).paid);
    EXPECT_EQ(paid.size(), 1u);
}

TEST_F(PaymentModalStateTest, AShopThatCannotBeFoundIsTold) {
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    // No shop was stored in this test, so the flow ends before any sheet and the message has to
    // carry the reason.
    PaymentModalState s(*flow, args(100));
    s.selectMethod("Cash");
    const auto out = await(s.pay());
    EXPECT_EQ(out.message, AppTranslations::tr("must_open_cash_register"));
    EXPECT_TRUE(paid.empty());
    EXPECT_TRUE(presenter->sheets.empty());
}

TEST_F(PaymentModalStateTest, ASecondTapDuringTheCallbackPaysNothingMore) {
    openToday();
    PaymentModalState s(*flow, args(100));
    s.selectMethod("Cash");
    hold = true;
    // The task is kept unfinished: it stops inside the callback, at the gate. The second pay()
    // must come back by itself while the first still waits, or this test would hang.
    auto first = s.pay();
    EXPECT_TRUE(s.paying());
    EXPECT_FALSE(await(s.pay()).paid);
    EXPECT_EQ(paid.size(), 1u);
    // The signal is emitted only when the name really changes, which the first non-empty name
    // does. That releases the held callback.
    gate.setObjectName("go");
    EXPECT_TRUE(await(std::move(first)).paid);
    EXPECT_FALSE(s.paying());
    EXPECT_EQ(paid.size(), 1u);
}

TEST_F(PaymentModalStateTest, ACallbackFailureIsShownAndTheModalStays) {
    openToday();
    PaymentModalState::Args a = args(100);
    a.onPay = [](qint64, QString, std::optional<QString>, qint64) -> QCoro::Task<void> {
        throw std::runtime_error("disk full");
        // Never reached, but it makes the lambda a coroutine. The exception is then kept in the
        // task and comes out where pay() awaits it, not at the call.
        co_return;
    };
    PaymentModalState s(*flow, a);
    s.selectMethod("Cash");
    const auto out = await(s.pay());
    EXPECT_FALSE(out.paid);
    EXPECT_TRUE(out.error);
    EXPECT_EQ(out.title, "Erreur");
    EXPECT_TRUE(out.message.startsWith("Erreur lors du paiement: "));
    EXPECT_TRUE(out.message.contains("disk full"));
}

}  // namespace
