// The manual time entry form without its window: what a save stores, the night shift across
// midnight, the refusal of a form without employee or entry time.
#include "foundation/app_translations.h"
#include "hr/employer.h"
#include "hr/hr_days.h"
#include "hr/manual_pointage_form_state.h"
#include "hr/pointage.h"
#include "hr_fixture.h"

using docdb::Map;
using docdb::Value;

namespace {

// Drives the form through its setters and save, with the clock held at 10 March 2026, 15:30. A
// successful save is followed by a wait for the stored document, and a refused one by letting
// posted work finish before the entries are counted.
class ManualPointageFormStateTest : public HrFixture {
protected:
    ManualPointageFormStateTest() { world.clock.setNow(QDateTime(QDate(2026, 3, 10), QTime(15, 30))); }
    static Boutique mpfShop() {
        Boutique b;
        b.id = QStringLiteral("B1");
        b.entreprise = Map{{"id", "E1"}};
        return b;
    }
    static Employer awaFile() { return Employer::fromJson("e1", awa().data); }
    // Waits for the guarded add and reads the one entry stored.
    Pointage savedEntry(const ManualPointageFormState::Outcome& out) {
        // A non-fatal check, because GoogleTest's fatal ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(out.saved) << out.message.toStdString();
        // The outcome can arrive before the document does, so reading it at once could find
        // nothing. The id in the outcome is the one to wait for.
        waitFor([&] { return exists("pointages/" + out.id); }, "the entry stored");
        return Pointage::fromJson(out.id, stored("pointages/" + out.id));
    }
    bool exists(const QString& path) { return get(path).exists(); }
};

}  // namespace

TEST_F(ManualPointageFormStateTest, WithoutEmployeeOrEntryTimeNothingIsWritten) {
    // The two forms each lack one required field: this one has an entry time but no employee, the
    // next an employee and an exit time but no entry time.
    ManualPointageFormState form(sources(), mpfShop());
    EXPECT_EQ(form.date(), QDate(2026, 3, 10)) << "today at first";
    form.setEntree(QTime(8, 0));
    ManualPointageFormState::Outcome out = form.save();
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(out.message, AppTranslations::tr("fill_required_fields"));
    EXPECT_EQ(out.title, AppTranslations::tr("invalid_form"));

    ManualPointageFormState noTime(sources(), mpfShop());
    noTime.setEmployee(awaFile());
    noTime.setSortie(QTime(17, 0));
    EXPECT_FALSE(noTime.save().saved);
    // Counting straight after the save would also find zero if a write were still queued. Posted
    // work has to run first for the count to mean anything.
    settlePosted();
    EXPECT_EQ(count("pointages"), 0);
}

TEST_F(ManualPointageFormStateTest, ASaveStoresAValidatedEntryOfTheChosenDay) {
    ManualPointageFormState form(sources(), mpfShop());
    form.setEmployee(awaFile());
    // A day other than the clock's 10 March, so an entry filed under today by mistake would show.
    form.setDate(QDate(2026, 3, 4));
    form.setEntree(QTime(8, 15));
    form.setBreakText(" ");
    form.setComment("   ");
    const Pointage p = savedEntry(form.save());
    // Noon is an arbitrary hour of the chosen day: dayStart brings it to the day's key, whatever
    // the hour.
    EXPECT_EQ(p.dateOnly, HrDays::dayStart(QDateTime(QDate(2026, 3, 4), QTime(12, 0)))) << "another day's key";
    EXPECT_EQ(p.entree, QDateTime(QDate(2026, 3, 4), QTime(8, 15)));
    EXPECT_FALSE(p.sortie) << "no clock-out: an open entry";
    EXPECT_TRUE(p.valide);
    EXPECT_EQ(p.pauseMinutes, 0) << "an empty break";
    EXPECT_EQ(p.commentaire, QString("")) << "a blank comment";
    EXPECT_EQ(p.source, SourcePointage::manuel);
    EXPECT_EQ(p.employer->value("nom"), Value("Awa Camara"));
    const Map raw = stored("pointages/" + p.id);
    // The open exit must be stored as an explicit null; a missing key would read the same through
    // value() but fails the contains check.
    EXPECT_TRUE(raw.contains("sortie") && raw.value("sortie").isNull());
    EXPECT_FALSE(raw.contains("boutique_id"));
}

TEST_F(ManualPointageFormStateTest, AnExitEarlierThanTheEntryIsTheNextMorning) {
    struct Case {
        const char* name;
        QTime in, out;
        QString pause;
        QDate exitDay;
        qint64 minutes;
    };
    const QDate day(2026, 3, 9);
    // Worked durations: 22:00 to 06:00 crosses midnight and gives 8 hours, 480 minutes. 08:00 to
    // 17:30 is 570 minutes, less the break of 60 makes 510. Equal times stay on the same day and
    // give 0, not 24 hours. The unreadable break counts as 0, leaving 60.
    const std::vector<Case> cases = {
        {"22:00 to 06:00, a night shift", QTime(22, 0), QTime(6, 0), "0", day.addDays(1), 480},
        {"08:00 to 17:30 with a break of 60", QTime(8, 0), QTime(17, 30), "60", day, 510},
        {"equal times", QTime(9, 0), QTime(9, 0), "0", day, 0},
        {"a break that does not read", QTime(8, 0), QTime(9, 0), "abc", day, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualPointageFormState form(sources(), mpfShop());
        form.setEmployee(awaFile());
        form.setDate(day);
        form.setEntree(c.in);
        form.setSortie(c.out);
        form.setBreakText(c.pause);
        const Pointage p = savedEntry(form.save());
        ASSERT_TRUE(p.sortie);
        EXPECT_EQ(*p.sortie, QDateTime(c.exitDay, c.out));
        // The day key follows the entry time even when the exit falls on the 10th, so a night
        // shift counts for the day it began.
        EXPECT_EQ(p.dateOnly, HrDays::dayStart(QDateTime(day, QTime(12, 0)))) << "filed under the entry's day";
        EXPECT_EQ(p.dureeMinutes(), c.minutes);
    }
}

TEST_F(ManualPointageFormStateTest, WithoutTheRightTheSaveIsRefusedAndNothingWritten) {
    // The form below is complete, so the refusal can come from the missing right alone. The title
    // "error" instead of "invalid_form" tells the two kinds of refusal apart.
    grantOnly({UserAction::pointerSelf});
    ManualPointageFormState form(sources(), mpfShop());
    form.setEmployee(awaFile());
    form.setEntree(QTime(8, 0));
    const ManualPointageFormState::Outcome out = form.save();
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(out.title, AppTranslations::tr("error"));
    // The saving flag must drop after a refusal too, or the form would stay busy.
    EXPECT_FALSE(form.saving());
    settlePosted();
    EXPECT_EQ(count("pointages"), 0);
}
