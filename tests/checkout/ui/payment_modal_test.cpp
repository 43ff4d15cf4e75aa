/*
 * Tests the payment modal from the proposed amount to the callback that receives the payment, then
 * a cashier's whole day around it. Most tests open a register session, show the modal as a running
 * task, press a method and the pay button, and wait for the task's flag to turn true. The recorder
 * keeps what the callback was given, so a test can tell a refused press from a paid one. Two tests
 * swap in a flow with a window presenter, because they need the real register sheet to appear.
 */
#include "checkout/ui/cash_register_sheet.h"
#include "ui/dorvik_numpad.h"
#include "checkout/ui/payment_method_pictures.h"
#include "checkout/ui/payment_modal.h"
#include "checkout_ui_fixture.h"
#include "cash/caisse.h"
#include "foundation/money.h"
#include "foundation/money_field.h"
#include "shell/shell_routes.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using docdb::Value;

namespace {

class PaymentModalTest : public ::testing::Test, public CheckoutUiWorld {
protected:
    // Amount and cheque number of each callback run, in order; an empty list means that no press
    // got through.
    std::vector<std::pair<qint64, std::optional<QString>>> paid;
    QObject gate;  // a held callback waits on it
    bool hold = false;

    PaymentModalState::Callback recorder() {
        // The payment is recorded before the wait, so a test can see that the callback has begun
        // while it is still held at the gate.
        return [this](qint64 amount, QString, std::optional<QString> cheque, qint64) -> QCoro::Task<void> {
            paid.emplace_back(amount, cheque);
            if (hold) co_await qCoro(&gate, &QObject::objectNameChanged);
        };
    }
    // The modal's task runs on without being awaited, leaving the test free to click. The returned
    // flag turns true once that task has ended.
    std::shared_ptr<bool> show(qint64 amount, const QString& currency = "GNF", bool exact = false, bool input = true) {
        auto task = PaymentModalUi::showPaymentModal(*flow, toasts, "B1", currency, "payments", amount, recorder(), Theme::brand, exact,
                                                     "sub", "title", input, host.get());
        return start(std::move(task));
    }
    // Opens the day with 0 in the till. Without an open session the pay press asks for the opening
    // instead of paying.
    void openToday() { ASSERT_TRUE(await(Caisse::openDailyCashRegister(shop(), 0, till()))); }
    static void tap(DorvikNumpad* pad, const QStringList& keys) {
        for (const QString& k : keys) pad->key(k)->click();
    }
};

// With the amount fixed there is neither numpad nor text box, so the preview is the one place to
// read it, and the callback must get the same 12000.
TEST_F(PaymentModalTest, AnExactAmountWithoutInputShowsNoKeysAndPaysThatAmount) {
    openToday();
    auto done = show(12000, "GNF", true, false);
    auto* modal = top<PaymentModal>();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->numpad(), nullptr);
    EXPECT_EQ(modal->directField(), nullptr);
    EXPECT_EQ(modal->preview()->text(), Money::moneyFormat(Value(qint64(12000)), "GNF"));
    modal->methodTile("Cash")->click();
    modal->payButton()->click();
    ASSERT_TRUE(until([&] { return *done; }));
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].first, 12000);
}

// Amounts travel in cents for USD: 1250 opens as "12,50", while 1200 drops its empty cents and
// opens as "12". Paying without touching the box must give back the same number of cents, so the
// text has to parse to what it came from.
TEST_F(PaymentModalTest, ProposedCentsAmountsOpenAsTheyReadAndTheButtonReadsTheBox) {
    openToday();
    for (const auto& [amount, typed] : std::vector<std::pair<qint64, QString>>{{1250, "12,50"}, {1200, "12"}}) {
        auto done = show(amount, "USD");
        auto* modal = top<PaymentModal>();
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->directField()->text(), typed);
        EXPECT_EQ(modal->payButton()->text(), "Payer " + modal->preview()->text());
        modal->methodTile("Cash")->click();
        modal->payButton()->click();
        ASSERT_TRUE(until([&] { return *done; }));
        // The list grows over both rounds, so the last entry is the one for this amount.
        EXPECT_EQ(paid.back().first, amount);
    }
}

// A proposed 0 leaves the box blank rather than showing a zero. Paying then raises a toast and
// keeps the modal open, and typing 2, 5, 0 makes the same modal payable.
TEST_F(PaymentModalTest, ZeroIsRefusedUntilTypedAndTheChequeFieldGoesWithItsMethod) {
    openToday();
    auto done = show(0);
    auto* modal = top<PaymentModal>();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->directField()->text(), "");
    modal->methodTile("Chèque")->click();
    EXPECT_TRUE(modal->chequeField()->isVisibleTo(modal));
    modal->chequeEdit()->setText("CH-1");
    modal->methodTile("Cash")->click();
    EXPECT_FALSE(modal->chequeField()->isVisibleTo(modal));
    EXPECT_TRUE(modal->chequeEdit()->text().isEmpty());
    modal->payButton()->click();
    ASSERT_TRUE(until([&] { return !toasts.visible().isEmpty(); }));
    EXPECT_EQ(toasts.visible().last().title, "Montant invalide");
    EXPECT_FALSE(*done);
    tap(modal->numpad(), {"2", "5", "0"});
    EXPECT_EQ(modal->directField()->text(), "250");
    modal->payButton()->click();
    ASSERT_TRUE(until([&] { return *done; }));
    ASSERT_EQ(paid.size(), 1u);
    // The number "CH-1" was typed before the switch to cash. The empty optional proves it did not
    // travel with the cash payment.
    EXPECT_EQ(paid[0], std::make_pair(qint64(250), std::optional<QString>()));
}

TEST_F(PaymentModalTest, APhoneHasTheKeysButNoDirectField) {
    // The narrow size is set before the modal is shown, since the test looks at what it is built
    // with for that width.
    resize(QSize(390, 844));
    openToday();
    show(500);
    auto* modal = top<PaymentModal>();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->directField(), nullptr);
    EXPECT_NE(modal->numpad(), nullptr);
}

// The callback is held halfway, so that the second press arrives while the first payment is still
// running.
TEST_F(PaymentModalTest, ASecondTapWhileTheCallbackRunsPaysNothingMore) {
    openToday();
    hold = true;
    auto done = show(700);
    auto* modal = top<PaymentModal>();
    modal->methodTile("Cash")->click();
    modal->payButton()->click();
    ASSERT_TRUE(until([&] { return paid.size() == 1; }));
    EXPECT_FALSE(modal->payButton()->isEnabled());
    modal->pay();  // the button is off; a press that still arrives is ignored too
    settle();
    // Changing the object name emits the signal the recorder waits on, which lets the callback and
    // then the modal finish.
    gate.setObjectName("go");
    ASSERT_TRUE(until([&] { return *done; }));
    EXPECT_EQ(paid.size(), 1u);
}

// Closing the register sheet without opening a session cancels only the press: nothing is paid,
// and the same modal is on top again, its task still running.
TEST_F(PaymentModalTest, WithoutASessionThePayPressAsksForTheOpeningFirst) {
    flow = std::make_shared<CashRegisterFlow>(till(), std::make_shared<WindowCashRegisterPresenter>(till(), toasts));
    await(world.db().doc("boutiques/B1").set(shop().toJson()));
    auto done = show(900);
    auto* modal = top<PaymentModal>();
    modal->methodTile("Cash")->click();
    modal->payButton()->click();
    ASSERT_TRUE(until([&] { return top<CashRegisterSheet>() != nullptr; }));
    top<CashRegisterSheet>()->closeButton()->click();
    settle();
    EXPECT_TRUE(paid.empty());
    EXPECT_EQ(top<PaymentModal>(), modal);
    EXPECT_FALSE(*done);
}

TEST(PaymentMethodPictures, EveryMethodOfTheModalHasItsPicture) {
    for (const auto& m : PaymentModalState::methods()) EXPECT_FALSE(PaymentMethodPictures::picture(m.asset, 50).isNull()) << m.asset.toStdString();
    // An unknown path must give a null picture, otherwise the checks above could pass on a
    // placeholder.
    EXPECT_TRUE(PaymentMethodPictures::picture("assets/images/unknown.png", 50).isNull());
}

// The day of one cashier, headless: the opening sheet on the way into selling, a payment taken
// in the modal, then the closing; the session document holds all three.
TEST_F(PaymentModalTest, ADayFromTheOpeningThroughAPaymentToTheClosing) {
    flow = std::make_shared<CashRegisterFlow>(till(), std::make_shared<WindowCashRegisterPresenter>(till(), toasts));
    const Boutique b = shop();
    PageNavigator nav;
    // Started, not awaited: the navigation stops at the opening sheet, which the test itself has
    // to fill in.
    auto selling = start(flow->navigateToHome(nav, b));
    ASSERT_TRUE(until([&] { return top<CashRegisterSheet>() != nullptr; }));
    auto* opening = top<CashRegisterSheet>();
    ASSERT_EQ(opening->state().mode(), CashRegisterFlow::Mode::Open);
    opening->amountField()->setText("50000");
    opening->submit();
    ASSERT_TRUE(until([&] { return !nav.steps.empty(); }));
    EXPECT_EQ(nav.steps[0].route, ModuleRoutes::boutiqueSale);

    // Unlike the recorder, this callback writes a real transaction into the open session, and
    // throws when there is none to take it. The closing sheet can then count the payment.
    PaymentModalState::Callback onPay = [this](qint64 amount, QString, std::optional<QString>, qint64) -> QCoro::Task<void> {
        LedgerBatch batch(world.db(), QStringLiteral("test"));
        if (!Caisse::queueTransactionInBatch(amount, batch, "sale_T1_main", "sale", {}, {}, till())) throw std::runtime_error("no session");
        auto commit = batch.commit(LedgerCommitter(world.guard()));
        co_await commit;
    };
    auto paidTask = PaymentModalUi::showPaymentModal(*flow, toasts, b.id, b.devise, "payments", 12000, onPay, Theme::brand, true, "s", "t",
                                                     false, host.get());
    auto paidDone = start(std::move(paidTask));
    auto* modal = top<PaymentModal>();
    ASSERT_NE(modal, nullptr);
    modal->methodTile("Cash")->click();
    modal->payButton()->click();
    ASSERT_TRUE(until([&] { return *paidDone; }));

    // Auto leaves the choice to the flow. A session is open by now, so the sheet must come up in
    // Close mode, where the first one came up in Open mode.
    auto closed = start(flow->show(b, CashRegisterFlow::Mode::Auto));
    ASSERT_TRUE(until([&] { return top<CashRegisterSheet>() && top<CashRegisterSheet>()->amountField(); }));
    auto* closing = top<CashRegisterSheet>();
    EXPECT_EQ(closing->state().mode(), CashRegisterFlow::Mode::Close);
    // The proposed closing amount is the opening 50000 plus the 12000 taken in cash, 62000. It is
    // submitted unchanged and has to be stored as such.
    EXPECT_EQ(MoneyField::parse(closing->amountField()->text(), "GNF"), 62000);
    closing->submit();
    ASSERT_TRUE(until([&] { return closed->has_value(); }));
    // Two steps: the shared result, then the optional that stays empty until the sheet is
    // answered.
    EXPECT_TRUE(**closed);

    const docdb::Map stored = session(todaysId());
    EXPECT_EQ(stored.value("initialAmount"), Value(qint64(50000)));
    const auto tx = await(Caisse::read(todaysId(), till()))->transactions;
    ASSERT_EQ(tx.size(), 1u);
    EXPECT_EQ(tx[0].amount, 12000);
    EXPECT_EQ(stored.value("closingAmount"), Value(qint64(62000)));
    // The closing must show both in the till's session state and in the lookup by shop.
    EXPECT_FALSE(Caisse::hasOpenSession(till()));
    EXPECT_FALSE(Caisse::haveOpenCashRegister(b.id, till()));

    EXPECT_FALSE(*selling);  // the selling entry is awaited until its page closes
    nav.back();
    ASSERT_TRUE(until([&] { return *selling; }));
}

}  // namespace

// Its own words follow the language: none of the French ones is left in English.
TEST_F(PaymentModalTest, InEnglishItsHeadingsFieldAndQuitReadInEnglish) {
    AppTranslations::setLocale(AppTranslations::englishLocale);
    world.atEnd([] { AppTranslations::setLocale(AppTranslations::fallbackLocale); });
    openToday();
    show(12000);
    auto* modal = top<PaymentModal>();
    ASSERT_NE(modal, nullptr);
    // Labels, buttons and field hints are gathered into one list, and each expected or forbidden
    // wording is compared with whole entries.
    QStringList texts;
    for (const QLabel* l : modal->findChildren<QLabel*>()) texts << l->text();
    for (const QPushButton* b : modal->findChildren<QPushButton*>()) texts << b->text();
    for (const QLineEdit* e : modal->findChildren<QLineEdit*>()) texts << e->placeholderText();
    for (const char* french : {"Montant à payer", "Saisissez directement ici", "Méthode de paiement", "Quitter"})
        EXPECT_FALSE(texts.contains(QString::fromUtf8(french))) << french;
    for (const char* english : {"Amount to pay", "Payment method", "Quit"}) EXPECT_TRUE(texts.contains(QString::fromUtf8(english))) << english;
}
