/*
 * Runs the cash register's sheet, its window presenter and the app bar pill against a real till.
 * Opening stores the typed amount as the session's start; closing proposes the expected balance
 * and shows how far the count is from it. Ledger movements reach an open sheet or pill by
 * themselves, so the tests commit a batch and wait with until() for the text to follow. A sheet's
 * result is started before the press that ends it, and is read only once it holds a value.
 */
#include "checkout/ui/cash_register_app_bar_button.h"
#include "checkout/ui/cash_register_sheet.h"
#include "checkout/ui/checkout_ui.h"
#include "shell/ui/module_page_frame.h"
#include "ui/primary_button.h"
#include "ui/route_table.h"
#include "checkout_ui_fixture.h"
#include "cash/caisse.h"
#include "foundation/money.h"
#include "foundation/money_field.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

using Mode = CashRegisterFlow::Mode;
using docdb::Value;

namespace {

class CashRegisterSheetTest : public ::testing::Test, public CheckoutUiWorld {
protected:
    // Today's session with a sale of 2000 and a withdrawal of 500 over the opening.
    void openWithMovements(const Boutique& b, qint64 initial) {
        // The session has to be open before the movements are queued. With an opening of 10000 the
        // expected balance is 10000 + 2000 - 500 = 11500.
        ASSERT_TRUE(await(Caisse::openDailyCashRegister(b, initial, till())));
        LedgerBatch batch(world.db(), QStringLiteral("test"));
        ASSERT_TRUE(Caisse::queueTransactionInBatch(2000, batch, "sale_1_main", "sale", {}, {}, till()));
        ASSERT_TRUE(Caisse::queueTransactionInBatch(-500, batch, "out_1", "withdrawal", {}, {}, till()));
        await(batch.commit(LedgerCommitter(world.guard())));
        settle();
    }
    CashRegisterSheet* closeSheet(const Boutique& b) {
        auto* sheet = new CashRegisterSheet(till(), b, Mode::Close, toasts, host.get());
        sheet->open();
        // The result of until() is dropped: without an open session the field never comes and the
        // sheet is returned all the same. Callers that need the field have to check it.
        until([&] { return sheet->amountField() != nullptr; });
        return sheet;
    }
    static QString text(QWidget* root, const char* name) {
        auto* l = root->findChild<QLabel*>(name);
        // A missing label gives an empty text, so the comparison fails instead of the test
        // crashing.
        return l ? l->text() : QString();
    }
};

// The opening press once freed its awaited task twice and took the till down with it.
TEST_F(CashRegisterSheetTest, OpeningFromTheSheetStoresTheAmountAndClosesIt) {
    // The pointer turns null by itself if closing deletes the sheet. The answer is read from
    // `result`, which doesn't depend on the sheet still being there.
    QPointer<CashRegisterSheet> sheet = new CashRegisterSheet(till(), shop(), Mode::Open, toasts, host.get());
    sheet->open();
    auto result = start(sheet->result());
    ASSERT_NE(sheet->amountField(), nullptr);
    sheet->amountField()->setText(QStringLiteral("50000"));
    sheet->submit();
    ASSERT_TRUE(until([&] { return result->has_value(); }));
    EXPECT_TRUE((*result)->toBool());
    EXPECT_EQ(session(todaysId()).value(QStringLiteral("initialAmount")), Value(qint64(50000)));
    EXPECT_TRUE(Caisse::haveOpenCashRegister("B1", till()));
}

TEST_F(CashRegisterSheetTest, TheCountAgainstTheExpectedBalanceShowsOnlyADifferenceLine) {
    const Boutique b = shop();
    openWithMovements(b, 10000);
    CashRegisterSheet* sheet = closeSheet(b);
    ASSERT_NE(sheet->amountField(), nullptr);
    EXPECT_EQ(text(sheet, "cash_initial_amount"), sheet->state().moneyText(10000));
    EXPECT_EQ(text(sheet, "cash_expected_balance"), sheet->state().moneyText(11500));
    // The field opens on the expected balance, grouped with a narrow no-break space (U+202F). An
    // ordinary space here would not match.
    EXPECT_EQ(sheet->amountField()->text(), QString("11") + QChar(0x202F) + "500") << sheet->amountField()->text().toStdString();
    EXPECT_EQ(sheet->varianceLabel(), nullptr);

    struct Case {
        QString typed;
        bool shown;
        bool over;
    };
    const QString oneUnit = sheet->state().moneyText(1);
    // One over, one short and exact. The text gives the size of the difference without a sign, so
    // 11501 and 11499 read the same and only the colour tells them apart.
    for (const Case& c : {Case{"11501", true, true}, Case{"11499", true, false}, Case{"11500", false, false}}) {
        sheet->amountField()->setText(c.typed);
        // The label is asked for again after each text, because it is null whenever the count
        // matches.
        QLabel* line = sheet->varianceLabel();
        ASSERT_EQ(line != nullptr, c.shown) << c.typed.toStdString();
        if (!line) continue;
        EXPECT_EQ(line->text(), AppTranslations::trParams("cash_variance", {{"amount", oneUnit}}));
        // The style may not have been applied to a label that was just made, and its palette would
        // then still hold the default colour.
        line->ensurePolished();
        EXPECT_EQ(line->palette().color(QPalette::WindowText), c.over ? Theme::brand : Theme::errorRed) << c.typed.toStdString();
    }

    auto result = start(sheet->result());
    sheet->submit();
    ASSERT_TRUE(until([&] { return result->has_value(); }));
    EXPECT_TRUE((*result)->toBool());
    const docdb::Map stored = session(todaysId());
    // The last text of the loop, 11500, is what gets stored. The difference is shown to the
    // cashier but not written to the session.
    EXPECT_EQ(stored.value("closingAmount"), Value(11500));
    EXPECT_FALSE(stored.contains("variance"));
    EXPECT_FALSE(Caisse::hasOpenSession(till()));
}

TEST_F(CashRegisterSheetTest, ASaleDuringTheCountKeepsWhatTheCashierTyped) {
    const Boutique b = shop();
    openWithMovements(b, 10000);
    CashRegisterSheet* sheet = closeSheet(b);
    sheet->amountField()->setText("12000");
    LedgerBatch batch(world.db(), QStringLiteral("test"));
    ASSERT_TRUE(Caisse::queueTransactionInBatch(300, batch, "sale_2_main", "sale", {}, {}, till()));
    await(batch.commit(LedgerCommitter(world.guard())));
    // The sale of 300 moves the expected balance from 11500 to 11800 while the sheet is open. The
    // typed 12000 stays, so the difference becomes 200. Had the field followed the balance, the
    // cashier's count would be lost.
    ASSERT_TRUE(until([&] { return text(sheet, "cash_expected_balance") == sheet->state().moneyText(11800); }));
    EXPECT_EQ(MoneyField::parse(sheet->amountField()->text(), "GNF"), 12000);
    ASSERT_NE(sheet->varianceLabel(), nullptr);
    EXPECT_EQ(sheet->varianceLabel()->text(), AppTranslations::trParams("cash_variance", {{"amount", sheet->state().moneyText(200)}}));
}

TEST_F(CashRegisterSheetTest, TheCloseSheetWithoutASessionShowsOnlyItsNotice) {
    // closeSheet() waits in vain for the amount field here, which is the outcome this test wants.
    CashRegisterSheet* sheet = closeSheet(shop());
    settle();
    EXPECT_EQ(sheet->amountField(), nullptr);
    EXPECT_EQ(sheet->primaryButton(), nullptr);
    EXPECT_NE(sheet->findChild<QLabel*>("cashNoSession"), nullptr);
}

TEST_F(CashRegisterSheetTest, QuickChipsSetTheAmountTheyShow) {
    const Boutique usd = shop("B1", true, "USD");
    auto* sheet = new CashRegisterSheet(till(), usd, Mode::Open, toasts, host.get());
    sheet->open();
    QStringList texts;
    for (QWidget* chip : sheet->quickChips()) texts << static_cast<QAbstractButton*>(chip)->text();
    // The chips are shown in dollars but set cents: "500,00 $" puts 50000 in the field.
    EXPECT_EQ(texts, (QStringList{"0,00 $", "500,00 $", "1 000,00 $", "2 000,00 $"}));
    static_cast<QAbstractButton*>(sheet->quickChips()[1])->click();
    EXPECT_EQ(MoneyField::parse(sheet->amountField()->text(), "USD"), 50000);
    // A second chip replaces the amount and doesn't add to it: after 500 and then 2 000 dollars,
    // 200000 cents are stored, not 250000.
    static_cast<QAbstractButton*>(sheet->quickChips()[3])->click();
    auto result = start(sheet->result());
    sheet->submit();
    ASSERT_TRUE(until([&] { return result->has_value(); }));
    EXPECT_EQ(session(todaysId()).value("initialAmount"), Value(qint64(200000)));
}

// Only a closing may be walked away from: a tap outside the opening sheet leaves it up.
TEST_F(CashRegisterSheetTest, TheWindowPresenterKeepsTheOpeningAndLetsTheClosingBeDismissed) {
    WindowCashRegisterPresenter window(till(), toasts);
    auto opening = start(window.showSheet(shop(), Mode::Open, false));
    auto* open = top<CashRegisterSheet>();
    ASSERT_NE(open, nullptr);
    tapOutside(open);
    settle();
    // No value yet means the caller is still waiting. Only the close button ends the opening, and
    // it answers false, as the tap outside does for the closing.
    EXPECT_FALSE(opening->has_value());
    EXPECT_EQ(top<CashRegisterSheet>(), open);
    open->closeButton()->click();
    ASSERT_TRUE(until([&] { return opening->has_value(); }));
    EXPECT_FALSE(**opening);

    auto closing = start(window.showSheet(shop(), Mode::Close, true));
    auto* close = top<CashRegisterSheet>();
    ASSERT_NE(close, nullptr);
    tapOutside(close);
    ASSERT_TRUE(until([&] { return closing->has_value(); }));
    EXPECT_FALSE(**closing);
}

TEST_F(CashRegisterSheetTest, ThePillFollowsTheSessionAndOpensTheSheet) {
    // For this shop the button hides and also shrinks to nothing, so it takes no room in the app
    // bar.
    CashRegisterAppBarButton none(till(), {}, shop("B2", false), false, host.get());
    EXPECT_TRUE(none.isHidden());
    EXPECT_EQ(none.size(), QSize(0, 0));

    // The flow is replaced by one with the window presenter, so that a press brings up a real
    // sheet. openSheet reads `flow` when it is called, not when it is made.
    flow = std::make_shared<CashRegisterFlow>(till(), std::make_shared<WindowCashRegisterPresenter>(till(), toasts));
    const Boutique b = shop();
    const auto openSheet = [this](Boutique s) { return flow->show(std::move(s), Mode::Auto); };
    CashRegisterAppBarButton pill(till(), openSheet, b, false, host.get());
    // The compact form drops the label in either case checked by the eye of the layout: it shares
    // the session and the press handler with the full pill, but its text stays empty.
    CashRegisterAppBarButton compact(till(), openSheet, b, true, host.get());
    settle();
    EXPECT_FALSE(pill.sessionOpen());
    EXPECT_EQ(pill.labelText(), AppTranslations::tr("cash_session_closed"));
    EXPECT_EQ(pill.pillColor(), Theme::orange);
    EXPECT_TRUE(compact.labelText().isEmpty());

    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), pill.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // The release alone is enough to open the sheet; no press is sent first. Mode::Auto then
    // settles on opening, as there is no session yet.
    QCoreApplication::sendEvent(&pill, &release);
    ASSERT_TRUE(until([&] { return top<CashRegisterSheet>() != nullptr; }));
    EXPECT_EQ(top<CashRegisterSheet>()->state().mode(), Mode::Open);
    top<CashRegisterSheet>()->closeButton()->click();
    settle();

    openWithMovements(b, 10000);
    // Nobody tells the pill about the new session or its movements; it has to notice them. Its
    // label becomes the balance, 11500, and the orange of a closed register goes away.
    ASSERT_TRUE(until([&] { return pill.sessionOpen(); }));
    EXPECT_EQ(pill.labelText(), Money::moneyFormat(Value(qint64(11500)), "GNF"));
    EXPECT_NE(pill.pillColor(), Theme::orange);
}

}  // namespace
