// An employee's month, from the file to the bonuses: every record hangs on the employee the
// file created, through the copy the records take of it.
#include "employer_fixture.h"

#include "hr/absence.h"
#include "hr/absence_service.h"
#include "hr/conge.h"
#include "hr/conge_service.h"
#include "hr/contrat_employer.h"
#include "hr/employer.h"
#include "hr/employer_copy.h"
#include "hr/employer_service.h"
#include "hr/pointage_service.h"
#include "hr/prime.h"
#include "hr/prime_service.h"

namespace {

using docdb::Map;
using docdb::Value;

// A moment of March 2026, at midnight unless an hour is given.
QDateTime march(int day, int hour = 0) { return QDateTime(QDate(2026, 3, day), QTime(hour, 0)); }

class HrMilestoneTest : public EmployerFixture {};

// The services run in the order of a real month, and each step uses what the one before it stored.
// Calls that return before their write has landed are followed by a waitFor(), since the next step
// reads the document back.
TEST_F(HrMilestoneTest, AnEmployeeCreatedInAShopClocksTakesLeaveAndEarnsBonusesThatTheManagerDecides) {
    // The clock is moved by hand before each clock-in and clock-out, because these take their time
    // from it and not from an argument.
    world.clock.setNow(march(2, 8));
    EmployerService employers(sources());
    const docdb::DocumentReference ref = await(employers.create(shop(), Map{{"nom", "Ali Camara"}, {"salaire_base", 800000}}));
    const std::optional<Employer> ali = await(employers.find(ref.id()));
    ASSERT_TRUE(ali);
    const auto contracts = await(world.db().collection("contrats_employes").whereEqualTo("employer_id", ref.id()).get());
    ASSERT_EQ(contracts.size(), 1u) << "the first contract comes with the file";
    EXPECT_FALSE(ContratEmployer::fromJson(contracts.docs()[0].id(), contracts.docs()[0].data()).actif) << "unsigned";
    // Built from the employee as read back, so the company id checked below has travelled from the
    // shop through the stored file.
    const EmployerCopy copy = EmployerCopy::of(*ali);
    EXPECT_EQ(copy.entrepriseId(), "E1");

    // A day shift, a night shift closed the next morning, and a manual entry the manager adds.
    PointageService pointages(sources());
    await(pointages.clockIn(copy));
    world.clock.setNow(march(2, 17));
    await(pointages.clockOut(copy));
    world.clock.setNow(march(3, 22));
    await(pointages.clockIn(copy));
    world.clock.setNow(march(4, 6));
    // From 22:00 to 06:00 is 8 hours, or 480 minutes, counted across midnight as one entry.
    ASSERT_EQ(await(pointages.clockOut(copy))->dureeMinutes(), 480);
    pointages.addManual(copy, PointageManuel{QDate(2026, 3, 5), march(5, 8), march(5, 18), 0, QStringLiteral("Inventaire")});
    waitFor([&] { return count("pointages") == 3; }, "the manual entry");
    const auto entries = await(world.db().collection("pointages").whereEqualTo("employer_id", ref.id()).get());
    // The validations aren't awaited one by one; the query below waits until all three are stored.
    for (const auto& d : entries.docs()) pointages.valider(Pointage::fromJson(d.id(), d.data()));
    waitFor([&] { return await(world.db().collection("pointages").whereEqualTo("valide", true).get()).size() == 3; },
            "the validations");
    // The last argument is the daily limit of normal hours. The shifts last 9, 8 and 10 hours, so
    // each gives 8 normal hours, 24 in all, and the overtime is 1 + 0 + 2 = 3.
    const HeuresPointees month = await(pointages.totalHeures(ref.id(), march(1), march(31, 23), 8.0));
    EXPECT_DOUBLE_EQ(month.normales, 24.0);
    EXPECT_DOUBLE_EQ(month.supplementaires, 1.0 + 2.0);

    // An absence and a leave request, both approved.
    AbsenceService absences(sources());
    const auto absence = absences.create(Map{{"employer", copy.embedded()}, {"date_debut", Value(march(9))},
                                             {"date_fin", Value(march(10))}, {"type", "maladie"}});
    waitFor([&] { return get(absence.path()).exists(); }, "the absence");
    // Decided from the stored document, not from the map passed to create(), so the fields the
    // service added are included.
    await(absences.approuver(Absence::fromJson(absence.id(), get(absence.path()).data())));
    EXPECT_EQ(get(absence.path()).data().value("status"), Value("approuve"));
    CongeService conges(sources());
    const auto conge = conges.create(Map{{"date_debut", Value(march(16))}, {"date_fin", Value(march(20))}, {"type", "paye"}}, copy);
    waitFor([&] { return get(conge.path()).exists(); }, "the leave request");
    conges.approuver(Conge::fromJson(conge.id(), get(conge.path()).data()));
    // A leave request keeps its decision under "statut", whereas an absence keeps it under
    // "status".
    waitFor([&] { return get(conge.path()).data().value("statut") == Value("approuve"); }, "the decision");

    // Two bonuses of the month, validated, make its total.
    PrimeService primes(sources());
    for (const qint64 montant : {50000, 25000}) {
        const auto prime = primes.create(Map{{"type", "performance"}, {"montant", montant}, {"annee", 2026}, {"periode", "03"}}, copy);
        waitFor([&] { return get(prime.path()).exists(); }, "the bonus");
        // Not awaited, so the total below is polled until both updates count: 50000 + 25000 =
        // 75000.
        primes.update(Prime::fromJson(prime.id(), get(prime.path()).data(), 2026), Map{{"statut", "validee"}});
    }
    waitFor([&] { return await(primes.totalPourPeriode(2026, ref.id(), "03")) == 75000; }, "the month's bonuses");

    // None of it without its right.
    grantOnly({UserAction::consulterLesEmployes});
    // create() throws its refusal during the call, so it is wrapped in a lambda; clockIn() carries
    // its refusal in the result it returns.
    EXPECT_EQ(hrRefusalOf([&] { absences.create(Map{{"employer", copy.embedded()}, {"date_debut", Value(march(23))},
                                                    {"date_fin", Value(march(23))}, {"type", "retard"}}); }),
              "permission_denied");
    EXPECT_EQ(hrRefusal(pointages.clockIn(copy)), "permission_denied");
}

}  // namespace
