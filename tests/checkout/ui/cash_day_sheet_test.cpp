/*
 * Checks the sheet that asks for a day and says whether that day had a cash session, first by
 * clicking through it and then by saving pictures in every locale at two window sizes. Choosing a
 * day updates the sheet's state, and the button and note follow it. Confirm or cancel ends the
 * awaited call with a date or with nothing. Overlays are opened through posted events, so the
 * tests settle the UI before they look for the sheet or grab the window.
 */
#include "checkout/ui/cash_day_sheet.h"
#include "../checkout_world.h"

#include "foundation/app_translations.h"
#include "support/session_world.h"
#include "support/ui_theme_once.h"
#include "support/render_dir.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class CashDaySheetTest : public ::testing::Test, public CheckoutWorld {
protected:
    CashDaySheetTest() {
        testui::installTheme();
        useSession(world);
        // The locale is global and the rendering test changes it, so it is put back for the tests
        // that follow.
        world.atEnd([] { AppTranslations::setLocale(AppTranslations::fallbackLocale); });
        window.resize(1280, 800);
        window.show();
        // Two days ago had a session; yesterday had none.
        const QDateTime now = world.clock.now();
        // The clock is moved back so that the session is dated two days ago, then returned to the
        // present.
        world.clock.setNow(now.addDays(-2));
        EXPECT_TRUE(await(Caisse::openDailyCashRegister(shop(), 0, till())));
        world.clock.setNow(now);
    }
    // A failed ASSERT can leave a sheet open. It is closed here, while the window, a member, still
    // exists.
    ~CashDaySheetTest() override {
        while (ModalOverlay::closeTop(QVariant(), &window)) QCoreApplication::processEvents();
    }
    QDate today() const { return world.clock.now().date(); }
    // The default argument is evaluated at the call, so `at` names the test's line and not this
    // one.
    void settleUi(std::source_location at = std::source_location::current()) { settlePosted(at); }
    QWidget window;
};

TEST_F(CashDaySheetTest, NoDayNoConfirmAndTheChosenDaySaysWhetherItHasASession) {
    QDate chosen;
    bool answered = false;
    // The lambda must stay a named local: the suspended coroutine reaches its captures through it,
    // and a temporary would be gone by the time the sheet answers.
    auto run = [&]() -> QCoro::Task<void> {
        QCoro::Task<std::optional<QDate>> ask = CashDaySheetUi::showCaisseSelectionBottomSheet(till(), shop(), 10000, 6000, today(), &window);
        const std::optional<QDate> d = co_await ask;
        answered = true;
        if (d) chosen = *d;
    };
    QCoro::Task<void> task = run();
    settleUi();
    auto* sheet = qobject_cast<CashDaySheet*>(ModalOverlay::top(&window));
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->dismissible());
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    EXPECT_EQ(sheet->confirmButton()->text(), AppTranslations::tr("select_date_first"));
    // Qt ignores click() on a disabled button, so the call must still be waiting.
    sheet->confirmButton()->click();
    EXPECT_FALSE(answered);

    await(sheet->state().chooseDay(today().addDays(-2)));
    EXPECT_EQ(sheet->state().daySessionFound(), true);
    EXPECT_TRUE(sheet->confirmButton()->isEnabled());
    // The second amount less the first: 6000 - 10000 = -4000.
    EXPECT_EQ(sheet->state().difference(), -4000);
    await(sheet->state().chooseDay(today().addDays(1)));  // after today: ignored
    EXPECT_EQ(sheet->state().day(), today().addDays(-2));
    await(sheet->state().chooseDay(today().addDays(-1)));
    EXPECT_EQ(sheet->state().daySessionFound(), false);
    EXPECT_TRUE(sheet->note()->text().contains(AppTranslations::tr("register_today_instead")));
    // A day without a session can still be confirmed. The note only suggests today instead, and
    // yesterday is what comes back.
    sheet->confirmButton()->click();
    await(std::move(task));
    EXPECT_TRUE(answered);
    EXPECT_EQ(chosen, today().addDays(-1));

    answered = false;
    QCoro::Task<void> cancelled = run();
    settleUi();
    sheet = qobject_cast<CashDaySheet*>(ModalOverlay::top(&window));
    ASSERT_NE(sheet, nullptr);
    // Cleared so that yesterday's date from the first run can't pass for an answer. A cancelled
    // sheet returns no date, and run() then leaves `chosen` alone.
    chosen = QDate();
    sheet->cancelButton()->click();
    await(std::move(cancelled));
    EXPECT_TRUE(answered);
    EXPECT_FALSE(chosen.isValid());
}

TEST_F(CashDaySheetTest, Renders) {
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            window.resize(size);
            const QString tag = locale + "_" + QString::number(size.width());
            auto* sheet = new CashDaySheet(till(), shop(), 10000, 6000, today(), &window);
            sheet->open();
            settleUi();
            EXPECT_TRUE(window.grab().save(renders::renderDir("checkout") + "/cash_day_none_" + tag + ".png"));
            await(sheet->state().chooseDay(today().addDays(-2)));
            settleUi();
            EXPECT_TRUE(window.grab().save(renders::renderDir("checkout") + "/cash_day_with_session_" + tag + ".png"));
            await(sheet->state().chooseDay(today().addDays(-1)));
            settleUi();
            EXPECT_TRUE(window.grab().save(renders::renderDir("checkout") + "/cash_day_without_session_" + tag + ".png"));
            // Each pass closes its sheet and lets that take effect, or the next pictures would
            // show one overlay on top of another.
            sheet->close();
            settleUi();
        }
    }
}

}  // namespace
