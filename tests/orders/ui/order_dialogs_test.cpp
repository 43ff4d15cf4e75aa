/*
 * Drives the order dialogs the way a person would and checks their answers: the pick-up moment,
 * chosen as a day and then a time, and the question asked when a customer was changed. The tests
 * start the task without awaiting it, let settlePosted bring up the dialog, click in the topmost
 * overlay and then await the answer. Awaiting before the clicks would leave the dialog without an
 * answer.
 */
#include "foundation/app_translations.h"
#include "orders/ui/order_dialogs.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "ui/date_fields.h"
#include "ui/message_box_dialog.h"
#include "ui/theme.h"
#include "ui/time_dialog.h"
#include "ui_theme_once.h"
#include "support/render_check.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Matches the exact button text, so the result depends on the current locale. It returns null when
// no button matches, and the callers click the result without a check.
QPushButton* button(QWidget* in, const QString& text) {
    for (QPushButton* b : in->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Renders the window into the render folder, and checks what a person sees in it.
void render(QWidget* window, const QString& name) {
    window->grab().save(renders::renderDir("orders") + "/" + name + ".png");
    EXPECT_EQ(renders::findingsIn(window), "") << name.toStdString();
}

class OrderDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testui::installTheme();
        window.resize(1280, 800);
        window.show();
    }
    // The saved locale is read when the fixture is constructed, before a test changes the
    // process-wide setting.
    void TearDown() override { AppTranslations::setLocale(saved); }
    TestWorld world;
    QWidget window;
    const QString saved = AppTranslations::locale();
};

TEST_F(OrderDialogsTest, PickUpIsADayWithinAYearThenATimeFrom17) {
    for (const char* locale : {"fr_FR", "en_US"}) {
        AppTranslations::setLocale(locale);
        for (const int width : {1280, 390}) {
            window.resize(width, 800);
            auto task = OrderDialogs::pickDateRecuperationPrevue(&window, world.clock.now().date());
            settlePosted();
            // The cast gives null when another kind of overlay is on top, so the assertion also
            // checks which dialog came up.
            auto* calendar = qobject_cast<CalendarDialog*>(ModalOverlay::top(&window));
            ASSERT_TRUE(calendar);
            const QDate today = world.clock.now().date();
            EXPECT_EQ(calendar->calendar()->minimumDate(), today);
            EXPECT_EQ(calendar->calendar()->maximumDate(), today.addDays(365));
            calendar->calendar()->setSelectedDate(today.addDays(2));
            render(&window, QString("pickup_date_%1_%2").arg(locale).arg(width));
            button(calendar, "OK")->click();
            settlePosted();
            auto* clock = qobject_cast<TimeDialog*>(ModalOverlay::top(&window));
            ASSERT_TRUE(clock);
            EXPECT_EQ(clock->time(), QTime(17, 0));
            // The hour is left alone, so the proposed 17:00 becomes 17:30, on the day two days
            // from now.
            clock->minutes()->setValue(30);
            render(&window, QString("pickup_time_%1_%2").arg(locale).arg(width));
            button(clock, "OK")->click();
            const std::optional<QDateTime> picked = await(std::move(task));
            ASSERT_TRUE(picked);
            EXPECT_EQ(*picked, QDateTime(today.addDays(2), QTime(17, 30)));
        }
    }
}

TEST_F(OrderDialogsTest, CancellingEitherPickerGivesNothing) {
    auto noDay = OrderDialogs::pickDateRecuperationPrevue(&window, world.clock.now().date());
    settlePosted();
    button(ModalOverlay::top(&window), tr("cancel"))->click();
    EXPECT_FALSE(await(std::move(noDay)));

    auto noTime = OrderDialogs::pickDateRecuperationPrevue(&window, world.clock.now().date());
    settlePosted();
    // Accepting the calendar untouched leads to the time dialog, so the next cancel comes after a
    // day was already chosen; the whole result must still be empty.
    button(ModalOverlay::top(&window), "OK")->click();
    settlePosted();
    button(ModalOverlay::top(&window), tr("cancel"))->click();
    EXPECT_FALSE(await(std::move(noTime)));
}

TEST_F(OrderDialogsTest, ChangedCustomerAsksNewOrUpdate) {
    for (const bool createNew : {true, false}) {
        auto task = OrderDialogs::confirmClientChangedCreateNew("F-12", false, &window);
        settlePosted();
        ModalOverlay* dialog = ModalOverlay::top(&window);
        ASSERT_TRUE(dialog);
        if (createNew) render(&window, "client_changed_" + AppTranslations::locale());
        button(dialog, tr(createNew ? "create_as_new" : "update_existing"))->click();
        // The answer is true for create_as_new and false for update_existing.
        EXPECT_EQ(await(std::move(task)), createNew);
    }
}

}  // namespace
