// Every write of time entries, absences, leave and bonuses tried by a user holding every right
// but its own: refused before any read or write, nothing stored changes.
#include "hr/absence_service.h"
#include "hr/conge_service.h"
#include "hr/hr_days.h"
#include "hr/pointage_service.h"
#include "hr/prime_service.h"
#include "hr_fixture.h"

using docdb::Map;
using docdb::Value;

namespace {

// Seeds one record for each kind of write in the case table: an open time entry, a pending
// absence, a pending leave request and two bonuses at different stages. The first test then takes
// away one right at a time and compares the stored documents with a snapshot taken beforehand. The
// second narrows the rights to the self clock-in.
class HrWriteRightsTest : public HrFixture {
protected:
    void SetUp() override {
        // Dates come from the fixture's clock, so p1 is today's entry with a null exit: the
        // clock-out case has something to close, and a second clock-in for e1 has an entry to
        // return.
        const QDateTime today = HrDays::today(world.clock);
        set("pointages/p1", Map{{"employer_id", "e1"}, {"entreprise_id", "E1"}, {"date_only", Value(today)}, {"source", "self"},
                                {"entree", Value(today.addSecs(8 * 3600))}, {"sortie", Value()}, {"valide", false}});
        const Map span{{"employer", awa().embedded()}, {"employer_id", "e1"}, {"entreprise_id", "E1"},
                       {"date_debut", Value(today)}, {"date_fin", Value(today.addDays(2))}};
        Map absence = span;
        absence.insert("type", "maladie");
        absence.insert("status", "en_attente");
        set("absences/a1", absence);
        Map conge = span;
        conge.insert("type", "paye");
        conge.insert("statut", "enAttente");
        set("conges/c1", conge);
        // pr1 and pr2 share these fields and differ in their stage. pr1 is validated for period 01
        // of 2026, the period the integration case names. pr2 is already integrated under bul1,
        // the payslip the payment case names.
        const Map bonus{{"employer", awa().embedded()}, {"employer_id", "e1"}, {"entreprise_id", "E1"}, {"montant", 5000},
                        {"annee", 2026},              {"periode", "01"},      {"type", "performance"}};
        Map granted = bonus;
        granted.insert("statut", "validee");
        set("primes/pr1", granted);
        Map integrated = bonus;
        integrated.insert("statut", "integree");
        integrated.insert("bulletin_id", "bul1");
        set("primes/pr2", integrated);
    }
    // Every right but one.
    void grantAllBut(UserAction missing) {
        // Both resets are needed at each call: the blanket flag would hide the missing right, and
        // the set still holds the grants of the previous case, among them the right now to be
        // withheld.
        rights.all = false;
        rights.granted.clear();
        for (UserAction a : UserActions::all())
            if (a != missing) rights.granted.insert(a);
    }
    // Every document of the four collections.
    Map everything() {
        // Keyed by the document's path, so equal ids in two collections cannot overwrite each
        // other. Comparing two of these maps shows an added, a removed and a changed document
        // alike.
        Map all;
        for (const char* c : {"pointages", "absences", "conges", "primes"}) {
            const docdb::QuerySnapshot snap = await(world.db().collection(c).get());
            for (const docdb::DocumentSnapshot& d : snap.docs()) all.insert(d.path(), d.data());
        }
        return all;
    }
    // These helpers read the store when a case runs, not when the table is built. In the last loop
    // the absence refused is therefore the one just approved, in its current state.
    Pointage p1() { return Pointage::fromJson("p1", stored("pointages/p1")); }
    Absence a1() { return Absence::fromJson("a1", stored("absences/a1")); }
    Conge c1() { return Conge::fromJson("c1", stored("conges/c1")); }
    Prime pr1() { return Prime::fromJson("pr1", stored("primes/pr1"), 2026); }
};

}  // namespace

TEST_F(HrWriteRightsTest, EachWriteWithoutItsRightIsRefusedAndWritesNothing) {
    // The sources are a parameter and not a capture, so a case can run again under other rights
    // and the service is built anew on each run.
    struct Case {
        const char* name;
        UserAction missing;
        std::function<void(const HrSources&)> write;
    };
    const Map absenceForm{{"employer", awa().embedded()}, {"date_debut", Value(HrDays::today(world.clock))},
                          {"date_fin", Value(HrDays::today(world.clock))}, {"type", "retard"}};
    const std::vector<Case> cases = {
        {"clock in", UserAction::pointerSelf, [](const HrSources& s) { await(PointageService(s).clockIn(awa())); }},
        {"clock out", UserAction::pointerSelf, [](const HrSources& s) { await(PointageService(s).clockOut(awa())); }},
        {"a manual entry", UserAction::gererPointages,
         [](const HrSources& s) {
             PointageService(s).addManual(awa(), PointageManuel{QDate(2026, 1, 15), QDateTime(QDate(2026, 1, 15), QTime(8, 0)), {}, 0, {}});
         }},
        {"a validation", UserAction::gererPointages, [&](const HrSources& s) { PointageService(s).valider(p1()); }},
        {"an entry's edit", UserAction::gererPointages, [&](const HrSources& s) { PointageService(s).update(p1(), Map{{"pause_minutes", 30}}); }},
        {"an absence", UserAction::gererAbsences, [&](const HrSources& s) { AbsenceService(s).create(absenceForm); }},
        {"an absence's edit", UserAction::gererAbsences,
         [&](const HrSources& s) { await(AbsenceService(s).update(a1(), Map{{"commentaire", "x"}})); }},
        {"an absence approved", UserAction::validerAbsences, [&](const HrSources& s) { await(AbsenceService(s).approuver(a1())); }},
        {"an absence refused", UserAction::validerAbsences, [&](const HrSources& s) { await(AbsenceService(s).refuser(a1())); }},
        {"a leave request", UserAction::gererConges,
         [&](const HrSources& s) { CongeService(s).create(Map{{"date_debut", absenceForm.value("date_debut")}, {"date_fin", absenceForm.value("date_fin")}}, awa()); }},
        {"a request's edit", UserAction::gererConges, [&](const HrSources& s) { CongeService(s).update(c1(), Map{{"motif", "x"}}); }},
        {"a request approved", UserAction::validerConges, [&](const HrSources& s) { CongeService(s).approuver(c1(), QStringLiteral("ok")); }},
        {"a request refused", UserAction::validerConges, [&](const HrSources& s) { CongeService(s).refuser(c1()); }},
        {"a bonus", UserAction::gererPrimes,
         [](const HrSources& s) { PrimeService(s).create(Map{{"montant", 1000}, {"annee", 2026}, {"periode", "01"}}, awa()); }},
        {"a bonus's edit", UserAction::gererPrimes, [&](const HrSources& s) { PrimeService(s).update(pr1(), Map{{"montant", 9000}}); }},
        {"bonuses integrated", UserAction::gererBulletins,
         [&](const HrSources& s) {
             // Marking fills a batch that the case must commit itself. Without the commit the last
             // loop would pass without the bonuses' moves being written.
             LedgerBatch batch(world.db(), QStringLiteral("test"));
             await(PrimeService(s).markIntegratedForPeriod(batch, 2026, "bul9", "e1", "01"));
             await(batch.commit(LedgerCommitter(world.guard())));
         }},
        {"bonuses paid", UserAction::validerBulletins,
         [&](const HrSources& s) {
             LedgerBatch batch(world.db(), QStringLiteral("test"));
             await(PrimeService(s).markPayeeForBulletin(batch, "bul1"));
             await(batch.commit(LedgerCommitter(world.guard())));
         }},
    };
    // Taken once, before the loop: a write that slipped through in one case also fails the
    // comparison in the cases after it.
    const Map before = everything();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grantAllBut(c.missing);
        const HrSources s = sources();
        EXPECT_EQ(refusalOf([&] { c.write(s); }), "permission-denied permission_denied");
        // With no user the same refusal is expected as with a missing right. The manager must be
        // signed in again afterwards, or the next case would be refused for lack of a user and
        // prove nothing about its right.
        session.setUser(std::nullopt);
        EXPECT_EQ(refusalOf([&] { c.write(s); }), "permission-denied permission_denied") << "nobody signed in";
        session.setUser(manager());
        EXPECT_EQ(everything(), before);
    }
    // The same writes pass with every right (each case is a real write).
    rights.all = true;
    // Guards the first loop against false success: a case refused for some other reason, such as a
    // malformed form, fails here. The writes now persist from case to case, so the order of the
    // table counts: the entry is clocked out before it is validated and edited.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOf([&] { c.write(sources()); }), QString());
    }
}

TEST_F(HrWriteRightsTest, ASelfClockInIsForOnesOwnEmployeeFile) {
    // The signed-in user's own file is e1, so both attempts for e2 must be refused with the self
    // right alone.
    grantOnly({UserAction::pointerSelf});
    PointageService service(sources());
    EXPECT_EQ(refusalOf([&] { await(service.clockIn(awa("e2"))); }), "permission-denied permission_denied");
    EXPECT_EQ(refusalOf([&] { await(service.clockOut(awa("e2"))); }), "permission-denied permission_denied");
    // The one entry is p1 from the set-up, so the refused clock-in for e2 left none behind.
    EXPECT_EQ(count("pointages"), 1);
    // Clocking in on a day that already has an entry gives back that entry's id instead of making
    // a second one.
    EXPECT_EQ(await(service.clockIn(awa("e1"))).id, "p1") << "his own, today's entry";
    // A manager clocks in any employee.
    grantOnly({UserAction::pointerSelf, UserAction::gererPointages});
    // The same call for e2 that was refused above passes once the right to manage entries is
    // added, and the new entry carries e2 as its employee.
    EXPECT_EQ(await(service.clockIn(awa("e2"))).employerId, "e2");
}
