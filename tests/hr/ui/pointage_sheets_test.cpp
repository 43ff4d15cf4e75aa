// The manual time entry form and the self clock-in sheet on screen, in both languages at desktop
// and phone widths: the form's fields and a night shift saved through it; the sheet's day from
// clock-in to its total, and a failing load with its retry.
#include "../employer_fixture.h"
#include "hr_ui_fixture.h"
#include "hr/hr_days.h"
#include "hr/manual_pointage_form_state.h"
#include "hr/pointage.h"
#include "hr/self_clock_state.h"
#include "hr/ui/manual_pointage_form_page.h"
#include "hr/ui/self_clock_sheet_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using docdb::Map;
using docdb::Value;

namespace {
// Days are in January 2026, so pstAt(15, 8) is 15 January at 08:00.
QDateTime pstAt(int day, int h, int m = 0) { return QDateTime(QDate(2026, 1, day), QTime(h, m)); }

// Both screens take their day from the world's clock, which the tests move to play a night or a
// whole working day. States are driven directly where the widgets' own input is not the point.
class PointageSheetsTest : public HrUiFixture {
protected:
    // The clock is set before any screen exists, which gives the manual form its first date,
    // 15/01/2026.
    PointageSheetsTest() { world.clock.setNow(pstAt(15, 8)); }
    // The id e1 is passed beside the map, not in it. The open shift and the linked user of a later
    // test must carry the same id to belong to her.
    static Employer awa() {
        return Employer::fromJson("e1", Map{{"nom", "Awa Camara"},
                                            {"poste", "Caissière"},
                                            {"status", "actif"},
                                            {"boutique", Map{{"id", "B1"}, {"entreprise", Map{{"id", "E1"}}}}},
                                            {"entreprise", Map{{"id", "E1"}}}});
    }
    // A missing label gives a null string, so a comparison fails with a message where a
    // dereference would crash.
    static QString labelText(QWidget* root, const char* name) {
        auto* l = root->findChild<QLabel*>(name);
        return l ? l->text() : QString();
    }
    // The mode alone is not enough: the sheet must also have stopped being busy, or the next
    // clock-in or clock-out could start while a call is still running.
    void awaitMode(SelfClockSheetPage& sheet, SelfClockState::Mode mode) {
        waitOrFail([&] { return sheet.state().mode() == mode && !sheet.state().busy(); }, "the sheet's state");
        settlePosted();
    }
};
}  // namespace

TEST_F(PointageSheetsTest, TheManualFormRenders) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            ManualPointageFormPage page(uiSources(), {shop()}, nav, {});
            showAt(page, size);
            // The date is written the same way in both languages, so it stands in the list as
            // plain text.
            const QStringList texts{tr("add_timesheet"), tr("rh_mod_timesheets_sub"), tr("timesheet_details"), tr("employee"),
                                    tr("choose_employee"), tr("date"), tr("clock_in_short"), tr("clock_out_short"),
                                    tr("break_minutes"), tr("comment_optional"), "15/01/2026"};
            shoot(page, "manual_pointage_" + tag, {texts, {"footerSave", "footerCancel", "manualPointageBreak"}, {}});
            page.state().setEmployee(awa());
            // An exit at 06:00 is earlier than the entry at 22:00, so it is read as the next
            // morning and the form says so.
            page.state().setEntree(QTime(22, 0));
            page.state().setSortie(QTime(6, 0));
            settlePosted();
            shoot(page, "manual_pointage_filled_" + tag, {{"Awa Camara", "22:00", "06:00", tr("exit_next_day")}, {}, {}});
            // 23:00 is later than 22:00, which puts the exit back on the same day. The notice
            // stays in the form as a hidden label, so its visibility is checked and not its
            // absence.
            page.state().setSortie(QTime(23, 0));
            settlePosted();
            EXPECT_FALSE(page.findChild<QLabel*>("manualPointageNextDay")->isVisible());
        }
    }
}

TEST_F(PointageSheetsTest, ANightShiftSavedThroughTheFormCountsEightHoursAndLeaves) {
    std::optional<QString> answered;
    ManualPointageFormPage page(uiSources(), {shop()}, nav, [&](QString id) { answered = id; });
    showAt(page, renders::phone);
    // Saving with no employee and no times must be refused with a toast, without going back.
    page.save();
    settlePosted();
    ASSERT_FALSE(toasts.visible().isEmpty());
    EXPECT_EQ(toasts.visible().back().message, tr("fill_required_fields"));
    EXPECT_EQ(nav.backs, 0) << "the form stays open with its values";

    page.state().setEmployee(awa());
    page.state().setEntree(QTime(22, 0));
    page.state().setSortie(QTime(6, 0));
    auto* pause = page.findChild<QLineEdit*>("manualPointageBreak");
    ASSERT_TRUE(pause);
    // The field is emptied first because typed keys add to its text. Of the four keys, the minus
    // and the letter are refused one by one, which leaves 30.
    pause->clear();
    QTest::keyClicks(pause, "-3a0");
    EXPECT_EQ(pause->text(), "30") << "digits only";
    page.save();
    // This must stop the test when empty, since the id is dereferenced below to find the stored
    // entry.
    ASSERT_TRUE(answered);
    EXPECT_EQ(nav.backs, 1);
    EXPECT_EQ(toasts.visible().back().message, tr("timesheet_saved"));
    // The answer and the step back are there as soon as save() returns, whereas the stored entry
    // is waited for.
    waitFor([&] { return get("pointages/" + *answered).exists(); }, "the entry stored");
    const Pointage p = Pointage::fromJson(*answered, stored("pointages/" + *answered));
    // The exit was given as a time without a day: being before the entry of the 15th, it is stored
    // on the 16th.
    EXPECT_EQ(p.sortie, pstAt(16, 6));
    // 22:00 to 06:00 is 480 minutes, less the break of 30 typed above: 450.
    EXPECT_EQ(p.dureeMinutes(), 450);
}

TEST_F(PointageSheetsTest, TheSelfClockSheetRendersItsDay) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            // A new day for each language and width.
            world.clock.setNow(pstAt(locale == AppTranslations::fallbackLocale ? 15 : 20, 8).addDays(size == renders::phone ? 1 : 0));
            std::optional<bool> answered;
            SelfClockSheetPage sheet(uiSources(), {awa()}, nav, [&](bool c) { answered = c; });
            showAt(sheet, size);
            awaitMode(sheet, SelfClockState::Mode::clockIn);
            shoot(sheet, "self_clock_in_" + tag,
                  {{tr("self_clock_title"), "Awa Camara", "Caissière", tr("clock_in")}, {"selfClockAvatar", "selfClockInButton"}, {}});
            // Before clock-in the card of the entry time is not built at all.
            EXPECT_FALSE(sheet.findChild<QWidget*>("selfClockInCard"));
            sheet.clockIn();
            awaitMode(sheet, SelfClockState::Mode::clockOut);
            EXPECT_EQ(labelText(&sheet, "selfClockInTime"), "08:00");
            // Until clock-out the exit time is a dash, not an empty text.
            EXPECT_EQ(labelText(&sheet, "selfClockOutTime"), "—");
            shoot(sheet, "self_clock_out_" + tag, {{tr("clock_in_short"), tr("clock_out_short"), tr("clock_out")}, {"selfClockOutButton"}, {}});
            // Eight and a half hours take the clock from 08:00 to 16:30. The total is in decimal
            // hours, so 30 minutes read as .50.
            world.clock.setNow(world.clock.now().addSecs(8 * 3600 + 30 * 60));
            sheet.clockOut();
            awaitMode(sheet, SelfClockState::Mode::done);
            EXPECT_EQ(labelText(&sheet, "selfClockTotalHours"), "8.50h");
            EXPECT_FALSE(sheet.findChild<QPushButton*>("selfClockOutButton"));
            EXPECT_FALSE(sheet.findChild<QPushButton*>("selfClockInButton"));
            shoot(sheet, "self_clock_done_" + tag, {{tr("todays_total"), "8.50h"}, {"selfClockTotal"}, {}});
            // An optional that was never set differs from true, so this also checks that the
            // callback ran.
            EXPECT_EQ(answered, true);
        }
    }
}

// The shift began at 22:00 on the 14th and has no exit, and the sheet opens at 06:00 on the 15th.
// It must offer to close that shift instead of starting a new day, and show the date since it is
// not today's.
TEST_F(PointageSheetsTest, YesterdaysOpenShiftIsOfferedForClockOutWithItsDay) {
    world.clock.setNow(pstAt(14, 22));
    set("pointages/night", Map{{"employer_id", "e1"}, {"entreprise_id", "E1"}, {"date_only", Value(HrDays::dayStart(pstAt(14, 22)))},
                               {"source", "self"}, {"entree", Value(pstAt(14, 22))}, {"sortie", Value()}, {"valide", false}});
    world.clock.setNow(pstAt(15, 6));
    // The signed-in user is linked to e1, the employee of both the sheet and the open entry.
    session.setUser([] {
        Utilisateur u = EmployerFixture::manager();
        u.employerId = QStringLiteral("e1");
        return u;
    }());
    SelfClockSheetPage sheet(uiSources(), {awa()}, nav, {});
    showAt(sheet, renders::phone);
    awaitMode(sheet, SelfClockState::Mode::clockOut);
    shoot(sheet, "self_clock_yesterday_fr_FR_390", {{"14/01/2026", "22:00", tr("clock_out")}, {"selfClockDay", "selfClockOutButton"}, {}});
}

TEST_F(PointageSheetsTest, AFailingLoadShowsItsErrorAndARetry) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            // The failure is set up before the sheet exists, because showing the sheet starts the
            // load. It has to be used up by that one load, as the retry below must succeed.
            world.faulty->failWith(HrCall::QueryRead, docdb::Error(docdb::Code::PermissionDenied, "refused by the server"), false, 1);
            SelfClockSheetPage sheet(uiSources(), {awa()}, nav, {});
            showAt(sheet, size);
            awaitMode(sheet, SelfClockState::Mode::failed);
            EXPECT_FALSE(sheet.state().loadError().isEmpty());
            shoot(sheet, "self_clock_failed_" + tag, {{tr("retry")}, {"selfClockError", "selfClockRetry"}, {}});
            sheet.findChild<QPushButton*>("selfClockRetry")->click();
            // Nobody clocks in during this test, so each round can end in clock-in mode on the
            // same day.
            awaitMode(sheet, SelfClockState::Mode::clockIn);
        }
    }
}
