// Time entries: the worked minutes and the hours a payslip counts, the self clock-in and
// clock-out (a night shift across midnight included) and the company's list.
#include "hr/hr_days.h"
#include "hr/pointage.h"
#include "hr/pointage_service.h"
#include "hr_fixture.h"

using docdb::Map;
using docdb::Value;

namespace {

// Days are those of March 2026; a date in another month has to be spelled out, as the April case
// below does.
QDateTime pointageAt(int day, int h, int m = 0, int s = 0) { return QDateTime(QDate(2026, 3, day), QTime(h, m, s)); }

// The day is taken from the entry time, never from the exit, so a shift from 22:00 to 06:00 is
// filed on its first day. Entries are validated by default because totalHeures() ignores the
// others.
Map entry(const QDateTime& entree, const Value& sortie, const Value& pause = Value(0), bool valide = true) {
    return Map{{"employer_id", "e1"},     {"entreprise_id", "E1"}, {"date_only", Value(HrDays::dayStart(entree))},
               {"source", "manuel"},      {"entree", Value(entree)}, {"sortie", sortie},
               {"pause_minutes", pause},  {"valide", valide}};
}

// The service takes the time of a clock-in or clock-out from world.clock, so a test sets the clock
// before each such call. Entries written straight to the store with entry() skip the service and
// can hold shapes it would not produce.
class PointageTest : public HrFixture {
protected:
    PointageService service{sources()};
};

}  // namespace

TEST_F(PointageTest, WorkedMinutesDropTheSecondsAndTheBreakWithinADay) {
    struct Case {
        const char* name;
        Map map;
        qint64 minutes;
    };
    // The result is kept between 0 and 1440. First case: 9 h 30 min 59 s count as 570 minutes,
    // less 60 gives 510. A break of 90 in a presence of 60 gives 0, not -30, and 26 hours (1560
    // minutes) stop at 1440. A break of 30.9 is cut to 30, while one stored as text counts as no
    // break, leaving the full 60.
    const std::vector<Case> cases = {
        {"08:00:00 to 17:30:59, a break of 60", entry(pointageAt(2, 8), Value(pointageAt(2, 17, 30, 59)), Value(60)), 510},
        {"an exit before the entry", entry(pointageAt(2, 8), Value(pointageAt(2, 7)), Value(0)), 0},
        {"a break longer than the presence", entry(pointageAt(2, 8), Value(pointageAt(2, 9)), Value(90)), 0},
        {"more than 24 hours", entry(pointageAt(2, 8), Value(pointageAt(3, 10)), Value(0)), 1440},
        {"no exit yet", entry(pointageAt(2, 8), Value(), Value(0)), 0},
        {"a break stored 30.9", entry(pointageAt(2, 8), Value(pointageAt(2, 9)), Value(30.9)), 30},
        {"a break stored as text", entry(pointageAt(2, 8), Value(pointageAt(2, 9)), Value("30")), 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pointage::fromJson("p", c.map).dureeMinutes(), c.minutes);
    }
}

TEST_F(PointageTest, AStoredEntryReadsItsSourceAndRefusesWrongKinds) {
    Map unknown = entry(pointageAt(2, 8), Value());
    // A source that is not known reads as manuel, and so does a missing one; neither is an error.
    unknown.insert("source", "pointeuse");
    EXPECT_EQ(Pointage::fromJson("p", unknown).source, SourcePointage::manuel);
    unknown.remove("source");
    EXPECT_EQ(Pointage::fromJson("p", unknown).source, SourcePointage::manuel);
    unknown.insert("source", "biometrie");
    EXPECT_EQ(Pointage::fromJson("p", unknown).source, SourcePointage::biometrie);
    // entry() supplies eight keys, so toJson() writes its full set whatever the source held.
    EXPECT_EQ(Pointage::fromJson("p", unknown).toJson().keys().size(), 14);

    // A wrong kind in these fields throws, where an odd source or break is read leniently: a
    // guessed day, time or owner would put hours on the wrong sheet.
    for (const auto& [key, bad] : std::vector<std::pair<QString, Value>>{
             {"date_only", Value(20260302)}, {"entree", Value("08:00")}, {"valide", Value("oui")}, {"employer_id", Value(7)}}) {
        SCOPED_TRACE(key.toStdString());
        Map m = entry(pointageAt(2, 8), Value());
        m.insert(key, bad);
        EXPECT_THROW(Pointage::fromJson("p", m), records::RecordError);
    }
    // The day has no default: leaving it out fails just as a wrong kind does.
    Map noDay = entry(pointageAt(2, 8), Value());
    noDay.remove("date_only");
    EXPECT_THROW(Pointage::fromJson("p", noDay), records::RecordError);
}

TEST_F(PointageTest, TotalHeuresSplitsEachValidatedEntryOfThePeriodAtTheThreshold) {
    struct Case {
        const char* name;
        std::vector<Map> entries;
        QDateTime from, to;
        double normales, supplementaires;
    };
    const QDateTime from = pointageAt(1, 0), to = pointageAt(31, 23, 59, 59);
    // The threshold of 8 hours applies to each entry, not to the day: 510 minutes split into 8.0
    // and 0.5, but two entries of 6 hours on one day give 12.0 normal hours and no overtime. The
    // entry of the 31st lasts 10 hours and splits into 8.0 and 2.0.
    const std::vector<Case> cases = {
        {"510 minutes", {entry(pointageAt(2, 8), Value(pointageAt(2, 17, 30, 59)), Value(60))}, from, to, 8.0, 0.5},
        {"exactly the threshold", {entry(pointageAt(2, 8), Value(pointageAt(2, 16)))}, from, to, 8.0, 0.0},
        {"two entries of 6 hours on one day", {entry(pointageAt(2, 6), Value(pointageAt(2, 12))), entry(pointageAt(2, 13), Value(pointageAt(2, 19)))}, from, to, 12.0, 0.0},
        {"not validated", {entry(pointageAt(2, 8), Value(pointageAt(2, 18)), Value(0), false)}, from, to, 0.0, 0.0},
        {"outside the period", {entry(QDateTime(QDate(2026, 4, 1), QTime(8, 0)), Value(QDateTime(QDate(2026, 4, 1), QTime(18, 0))))},
         from, to, 0.0, 0.0},
        {"the period's last day counts", {entry(pointageAt(31, 8), Value(pointageAt(31, 18)))}, from, to, 8.0, 2.0},
        {"a period ending before it starts", {entry(pointageAt(2, 8), Value(pointageAt(2, 18)))}, to, from, 0.0, 0.0},
        {"an open entry", {entry(pointageAt(2, 8), Value())}, from, to, 0.0, 0.0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries stay in the store from one case to the next, so each case has its own employee;
        // with a shared one, later totals would include earlier entries.
        const QString employee = QStringLiteral("case%1").arg(++n);
        for (size_t i = 0; i < c.entries.size(); ++i) {
            Map m = c.entries[i];
            m.insert("employer_id", employee);
            set(QStringLiteral("pointages/%1_%2").arg(employee).arg(i), m);
        }
        const HeuresPointees h = await(service.totalHeures(employee, c.from, c.to, 8.0));
        EXPECT_DOUBLE_EQ(h.normales, c.normales);
        EXPECT_DOUBLE_EQ(h.supplementaires, c.supplementaires);
    }
    // One damaged entry fails the whole rather than paying less.
    set("pointages/bad", Map{{"employer_id", "case1"}, {"date_only", Value(pointageAt(3, 0))}, {"valide", true}, {"entree", "x"}});
    // case1 is the first case's employee, since ++n starts at 1. Its sound entry of 510 minutes is
    // still stored, so a partial total could be had and must not be returned.
    EXPECT_THROW(await(service.totalHeures("case1", from, to, 8.0)), records::RecordError);
}

TEST_F(PointageTest, ClockingInTwiceWritesOnceAndClockingOutAgainKeepsTheLaterExit) {
    world.clock.setNow(pointageAt(2, 8));
    const Pointage in = await(service.clockIn(awa()));
    EXPECT_EQ(in.source, SourcePointage::self);
    EXPECT_EQ(in.entree, pointageAt(2, 8)) << "the server's time";
    EXPECT_EQ(in.dateOnly, pointageAt(2, 0));
    // A self clock-in waits for validation, so totalHeures() does not count it yet; a manual entry
    // is validated from the start.
    EXPECT_FALSE(in.valide);
    EXPECT_EQ(in.employer->value("nom"), Value("Awa Camara"));
    EXPECT_EQ(in.boutiqueId, QString("B1"));
    EXPECT_EQ(in.compteUtilisateurId, QString("u1"));
    EXPECT_EQ(in.entrepriseId, "E1");

    world.clock.setNow(pointageAt(2, 9));
    // The second call returns the day's existing entry, same id and 08:00, instead of failing or
    // adding a document.
    const Pointage again = await(service.clockIn(awa()));
    EXPECT_EQ(again.id, in.id);
    EXPECT_EQ(again.entree, pointageAt(2, 8)) << "the first clock-in stands";
    EXPECT_EQ(count("pointages"), 1);

    world.clock.setNow(pointageAt(2, 17));
    EXPECT_EQ(await(service.clockOut(awa()))->sortie, pointageAt(2, 17));
    world.clock.setNow(pointageAt(2, 18));
    // Clocking out does not settle the exit for the day: 18:00 replaces 17:00, and the length
    // becomes 600 minutes counted from 08:00.
    const std::optional<Pointage> out = await(service.clockOut(awa()));
    EXPECT_EQ(out->sortie, pointageAt(2, 18));
    EXPECT_EQ(out->dureeMinutes(), 600);
    EXPECT_EQ(count("pointages"), 1);
}

TEST_F(PointageTest, ClockingInOnADayWithAManualEntryReusesIt) {
    const docdb::DocumentReference manual =
        service.addManual(awa(), PointageManuel{QDate(2026, 3, 2), pointageAt(2, 7, 30), std::nullopt, 0, QStringLiteral("  ouverture ")});
    // addManual() hands back its reference before the write has landed, so the document is awaited
    // before it is read.
    waitFor([&] { return get(manual.path()).exists(); }, "the manual entry");
    EXPECT_EQ(stored(manual.path()).value("commentaire"), Value("ouverture"));
    EXPECT_EQ(stored(manual.path()).value("valide"), Value(true));

    world.clock.setNow(pointageAt(2, 8));
    // The day's entry is found whatever its source. If only self entries were looked for, the day
    // would end up with two.
    const Pointage in = await(service.clockIn(awa()));
    EXPECT_EQ(in.id, manual.id());
    EXPECT_EQ(in.entree, pointageAt(2, 7, 30)) << "its entry time stands";
    EXPECT_EQ(in.source, SourcePointage::manuel) << "nothing written";
    EXPECT_EQ(count("pointages"), 1);
}

// A shift across midnight: the evening's entry is closed in the morning, not left open at 0
// hours while the sheet offers a second clock-in.
TEST_F(PointageTest, AClockOutAfterMidnightClosesTheEveningsOpenEntry) {
    world.clock.setNow(pointageAt(2, 22));
    const Pointage in = await(service.clockIn(awa()));
    world.clock.setNow(pointageAt(3, 6));
    // today() looks at the current day alone, and the entry is filed on the 2nd. entryToClose() is
    // the call that reaches back to the evening before, and clockOut() has to agree with it. From
    // 22:00 to 06:00 makes 480 minutes.
    EXPECT_FALSE(await(service.today(awa())));
    EXPECT_EQ(await(service.entryToClose(awa()))->id, in.id);
    const std::optional<Pointage> out = await(service.clockOut(awa()));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->id, in.id);
    EXPECT_EQ(out->dureeMinutes(), 480);
    EXPECT_EQ(count("pointages"), 1);
    // Closed, it is closed once: nothing is left to close in the morning.
    EXPECT_FALSE(await(service.entryToClose(awa())));
    // Nothing from two days back, or closed already, is taken for it.
    world.clock.setNow(pointageAt(5, 6));
    // With nothing to close the answer is an empty optional, not an exception, so callers must
    // test it before use.
    EXPECT_FALSE(await(service.clockOut(awa())));
}

TEST_F(PointageTest, TheListIsTheCompanysOrOneEmployeesNewestDayFirst) {
    set("pointages/a", entry(pointageAt(2, 8), Value(pointageAt(2, 17))));
    set("pointages/b", entry(pointageAt(4, 8), Value(pointageAt(4, 17))));
    // The decoys each fail one condition: c has another employee, d that employee and another
    // company, e a day outside the period.
    Map other = entry(pointageAt(3, 8), Value(pointageAt(3, 17)));
    other.insert("employer_id", "e2");
    set("pointages/c", other);
    Map elsewhere = other;
    elsewhere.insert("entreprise_id", "E2");
    set("pointages/d", elsewhere);
    set("pointages/e", entry(pointageAt(20, 8), Value()));
    const auto ids = [&](const docdb::Query& q) {
        QStringList out;
        const docdb::QuerySnapshot snap = await(q.get());
        for (const docdb::DocumentSnapshot& d : snap.docs()) out << d.id();
        return out;
    };
    // An empty employee id stands for the whole company. The order is by day, newest first: b of
    // the 4th, c of the 3rd, a of the 2nd.
    EXPECT_EQ(ids(service.paginate(QString(), "E1", pointageAt(1, 12), pointageAt(10, 12))), (QStringList{"b", "c", "a"}));
    // Naming e1 drops c alone, which belongs to e2.
    EXPECT_EQ(ids(service.paginate("e1", "E1", pointageAt(1, 12), pointageAt(10, 12))), (QStringList{"b", "a"}));
}
