// The self clock-in sheet without its window: the three states of the day, yesterday's open
// night shift offered for clock-out, and a failing load that says why and can be retried.
#include "hr/employer.h"
#include "hr/hr_days.h"
#include "hr/self_clock_state.h"
#include "hr_fixture.h"

using docdb::Map;
using docdb::Value;

namespace {

// A local time in March 2026. The tests differ only by day and hour.
QDateTime scsAt(int day, int h, int m = 0) { return QDateTime(QDate(2026, 3, day), QTime(h, m)); }

// Drives the sheet's state directly, for employee e1 of company E1, with the clock moved by hand
// between the steps.
class SelfClockStateTest : public HrFixture {
protected:
    // Stands for opening the sheet. It returns once the load has ended, and a failed load shows in
    // mode() instead of throwing. Set the clock and the entries before calling it.
    std::unique_ptr<SelfClockState> sheet() {
        auto s = std::make_unique<SelfClockState>(sources(), Employer::fromJson("e1", awa().data));
        await(s->load());
        return s;
    }
    // Stores an entry as typed in by someone else. Its day is the day of the clock-in, so a night
    // shift belongs to the evening it began. An empty sortie leaves it open.
    void manual(const QString& id, const QDateTime& entree, const Value& sortie) {
        set("pointages/" + id, Map{{"employer_id", "e1"},
                                   {"entreprise_id", "E1"},
                                   {"date_only", Value(HrDays::dayStart(entree))},
                                   {"source", "manuel"},
                                   {"entree", Value(entree)},
                                   {"sortie", sortie},
                                   {"pause_minutes", 0},
                                   {"valide", true}});
    }
};

}  // namespace

TEST_F(SelfClockStateTest, ADayGoesFromClockInToClockOutToItsTotal) {
    world.clock.setNow(scsAt(10, 8));
    auto s = sheet();
    EXPECT_EQ(s->mode(), SelfClockState::Mode::clockIn);
    EXPECT_FALSE(s->entry());
    // An empty text means success; otherwise the text says why it failed.
    EXPECT_EQ(await(s->clockIn()), "");
    EXPECT_EQ(s->mode(), SelfClockState::Mode::clockOut);
    EXPECT_EQ(s->entry()->entree, scsAt(10, 8));
    EXPECT_FALSE(s->entry()->sortie);
    EXPECT_FALSE(s->busy());

    world.clock.setNow(scsAt(10, 16, 30));
    EXPECT_EQ(await(s->clockOut()), "");
    EXPECT_EQ(s->mode(), SelfClockState::Mode::done);
    // 8:00 to 16:30 is 510 minutes, shown as decimal hours: 8.50.
    EXPECT_EQ(SelfClockState::totalText(s->entry()->dureeMinutes()), "8.50h");
    EXPECT_TRUE(s->clocked());
    EXPECT_EQ(sheet()->mode(), SelfClockState::Mode::done) << "opened again the same day";
}

TEST_F(SelfClockStateTest, AClosedManualEntryOfTodayShowsItsTotal) {
    world.clock.setNow(scsAt(10, 18));
    manual("m", scsAt(10, 8), Value(scsAt(10, 12)));
    auto s = sheet();
    EXPECT_EQ(s->mode(), SelfClockState::Mode::done);
    EXPECT_EQ(SelfClockState::totalText(s->entry()->dureeMinutes()), "4.00h");
    EXPECT_FALSE(s->entryOfAnotherDay());
}

TEST_F(SelfClockStateTest, YesterdaysOpenEntryIsOfferedForClockOut) {
    world.clock.setNow(scsAt(9, 22));
    manual("night", scsAt(9, 22), Value());
    // The clock passes midnight before the sheet opens, so the open entry is no longer today's.
    // From 22:00 to 06:00 makes 8 hours.
    world.clock.setNow(scsAt(10, 6));
    auto s = sheet();
    EXPECT_EQ(s->mode(), SelfClockState::Mode::clockOut);
    EXPECT_TRUE(s->entryOfAnotherDay());
    EXPECT_EQ(s->entry()->entree, scsAt(9, 22));
    EXPECT_EQ(await(s->clockOut()), "");
    EXPECT_EQ(stored("pointages/night").value("sortie"), Value(scsAt(10, 6)));
    EXPECT_EQ(s->mode(), SelfClockState::Mode::done) << "the closed shift stays in view with its total";
    EXPECT_EQ(SelfClockState::totalText(s->entry()->dureeMinutes()), "8.00h");
    EXPECT_EQ(sheet()->mode(), SelfClockState::Mode::clockIn) << "opened again: a new day";
}

TEST_F(SelfClockStateTest, AFailingLoadSaysWhyAndARetryLoads) {
    world.clock.setNow(scsAt(10, 8));
    // The last argument limits the failure to one read, which lets the retry below succeed.
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::PermissionDenied, "refused by the server"), false, 1);
    auto s = sheet();
    EXPECT_EQ(s->mode(), SelfClockState::Mode::failed);
    EXPECT_FALSE(s->loadError().isEmpty());
    // Loading again on the same object is allowed, and a success must also clear the earlier
    // error.
    await(s->load());
    EXPECT_EQ(s->mode(), SelfClockState::Mode::clockIn);
    EXPECT_TRUE(s->loadError().isEmpty());
}

TEST_F(SelfClockStateTest, AFailedClockInSaysWhyAndKeepsTheState) {
    world.clock.setNow(scsAt(10, 8));
    auto s = sheet();
    // The right to write is taken away only after the sheet has loaded, so it is the clock-in that
    // fails and not the load.
    grantOnly({UserAction::consulterPointages});
    EXPECT_NE(await(s->clockIn()), "");
    EXPECT_EQ(s->mode(), SelfClockState::Mode::clockIn);
    // busy() has to be released after a failure too, and clocked() stays false since nothing was
    // stored.
    EXPECT_FALSE(s->busy());
    EXPECT_FALSE(s->clocked());
}
