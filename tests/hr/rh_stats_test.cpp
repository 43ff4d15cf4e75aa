// The HR indicators: the scopes of each figure, today's presence and absence, the month's
// absence days and rate, the sums' lenient amounts, and the two-line indicators CSV.
#include "rh_dashboard_fixture.h"

#include "hr/rh_stats_keys.h"
#include "hr/rh_stats_service.h"
#include "support/csv_reader.h"

namespace K = RhStatsKeys;

namespace {
// Reads the indicators of company E1 as a map or as the parsed export. The documents, the clock
// and the rights have to be set before either call.
class RhStatsTest : public RhDashboardFixture {
protected:
    // An empty shop stands for the whole company.
    QVariantMap snap(const QString& shop = QStringLiteral("B1")) { return await(RhStatsService(sources()).snapshot(shop, "E1")); }
    // The file as a spreadsheet reads it.
    std::vector<QStringList> csv(const QString& shop = QStringLiteral("B1"), const QString& devise = QString()) {
        // Each export read here is also checked for its byte order mark and CRLF line ends.
        // Without a currency the amounts come out in GNF.
        const CsvRead read = readCsv(await(RhStatsService(sources()).exportIso30414Csv(shop, "E1", devise)));
        EXPECT_TRUE(read.bom);
        EXPECT_TRUE(read.crlf);
        return read.rows;
    }
};
}  // namespace

TEST_F(RhStatsTest, ACompanyWithoutEmployeesGivesZerosAndNoDivisionByZero) {
    const QVariantMap s = snap();
    // The map holds its 16 figures even when there is nothing to count, so a reader finds each
    // key.
    EXPECT_EQ(s.size(), 16);
    for (const QString& key : {K::effectifTotal, K::effectifActif, K::effectifEnConge, K::presentsJour, K::absentsJour})
        EXPECT_EQ(s.value(key).toLongLong(), 0) << key.toStdString();
    EXPECT_EQ(s.value(K::masseSalarialeMensuelle).typeId(), QMetaType::Double);
    EXPECT_EQ(s.value(K::masseSalarialeMensuelle).toDouble(), 0.0);
    EXPECT_EQ(s.value(K::tauxAbsenteismeMois).toDouble(), 0.0);
    EXPECT_EQ(s.value(K::anneeCourante).toLongLong(), 2026);
    EXPECT_EQ(s.value(K::moisCourant).toLongLong(), 3);
}

TEST_F(RhStatsTest, AShopCountsItsOwnPeopleWhilePendingRequestsAndAbsenceDaysAreTheCompanys) {
    // B1 has two active people and one on leave, B2 two active ones. The requests and absences
    // below belong to others than B1's people, which tells the company's figures from the shop's.
    employee("a1", "actif", "B1");
    employee("a2", "actif", "B1");
    employee("c1", "conge", "B1");
    employee("b1", "actif", "B2");
    employee("b2", "actif", "B2");
    conge("l1", "enAttente");           // of B2's employee, still the company's
    conge("l2", "approuve");
    conge("l3", "enAttente", "Other", "E2");
    absence("p1", "b1", "en_attente", at(2026, 3, 20), at(2026, 3, 20));
    // Three days of B2's employee, from a Monday to a Wednesday.
    absence("d1", "b1", "approuve", at(2026, 3, 2), at(2026, 3, 4));

    const QVariantMap shop = snap("B1");
    EXPECT_EQ(shop.value(K::effectifTotal).toLongLong(), 3);
    EXPECT_EQ(shop.value(K::effectifActif).toLongLong(), 2);
    EXPECT_EQ(shop.value(K::effectifEnConge).toLongLong(), 1);
    EXPECT_EQ(shop.value(K::congesEnAttente).toLongLong(), 1);
    EXPECT_EQ(shop.value(K::absencesEnAttente).toLongLong(), 1);
    EXPECT_EQ(shop.value(K::joursAbsenceMois).toLongLong(), 3);
    // Only the two active people's salaries are summed, 1,500,000 each. The person on leave counts
    // in the headcount but not here.
    EXPECT_DOUBLE_EQ(shop.value(K::masseSalarialeMensuelle).toDouble(), 3000000.0);
    // March 2026 has 22 working days: 3 ÷ (22 × 2) × 100.
    EXPECT_DOUBLE_EQ(shop.value(K::tauxAbsenteismeMois).toDouble(), 3.0 / 44.0 * 100.0);

    // The absence days stay at 3 while the active people go from 2 to 4, so the rate halves: 3 ÷
    // (22 × 4) × 100, about 3.41 instead of 6.82.
    const QVariantMap company = snap(QString());
    EXPECT_EQ(company.value(K::effectifTotal).toLongLong(), 5);
    EXPECT_EQ(company.value(K::effectifActif).toLongLong(), 4);
    EXPECT_DOUBLE_EQ(company.value(K::tauxAbsenteismeMois).toDouble(), 3.0 / 88.0 * 100.0);
}

TEST_F(RhStatsTest, MonthAbsenceDaysComeFromTheTimestampsOfApprovedAbsencesStartingInTheMonth) {
    employee("a1", "actif");
    absence("over", "a1", "approuve", at(2026, 3, 28), at(2026, 4, 3));          // 7 days, past the month's end
    // 39 hours apart: one whole day, plus one, gives 2. Counting calendar dates would give 3.
    absence("hours", "a1", "approuve", at(2026, 3, 10, 17), at(2026, 3, 12, 8));  // 1 whole day + 1
    absence("before", "a1", "approuve", at(2026, 2, 27), at(2026, 3, 2));         // started in February
    absence("pending", "a1", "en_attente", at(2026, 3, 5), at(2026, 3, 6));
    // 7 + 2. An absence belongs to the month it starts in and brings all its days there, so "over"
    // keeps its April days and "before" gives March none.
    EXPECT_EQ(snap().value(K::joursAbsenceMois).toLongLong(), 9);
}

TEST_F(RhStatsTest, AbsentTodayCountsDistinctActiveEmployeesWithAnApprovedAbsenceCoveringToday) {
    employee("a1", "actif");
    employee("a2", "actif");
    employee("s1", "suspendu");
    employee("a3", "actif");
    absence("x1", "a1", "approuve", at(2026, 3, 16), at(2026, 3, 18));
    absence("x2", "a1", "approuve", at(2026, 3, 18), at(2026, 3, 19));  // the same person twice
    absence("x3", "s1", "approuve", at(2026, 3, 17), at(2026, 3, 20));  // suspended: never absent
    absence("x4", "a2", "en_attente", at(2026, 3, 18), at(2026, 3, 18));
    absence("x5", "a3", "approuve", at(2026, 3, 10), at(2026, 3, 17));   // ended yesterday
    absence("x6", "a3", "approuve", at(2026, 3, 19), at(2026, 3, 20));   // starts tomorrow
    // Today is 18 March. Only a1 is left, once for two absences: s1 is not active, a2's request is
    // still pending, and a3's two absences leave the 18th free between them.
    EXPECT_EQ(snap().value(K::absentsJour).toLongLong(), 1);
}

TEST_F(RhStatsTest, TodaysEntriesCountEveryClockInWhilePresentCountsEachPersonOnce) {
    employee("a1", "actif");
    employee("a2", "actif");
    employee("i1", "inactif");
    entry("p1", QStringLiteral("a1"));
    entry("p2", QStringLiteral("a1"));              // a manual entry beside the self clock-in
    entry("p3", std::nullopt);                      // no employee: counts
    entry("p4", QStringLiteral("a2"), false);       // no clock-in: not counted
    entry("p5", QStringLiteral("i1"));              // not active
    entry("p6", QStringLiteral("a2"), true, "B2");  // another shop's entry
    set("pointages/old", docdb::Map{{"entreprise_id", "E1"}, {"employer_id", "a2"}, {"boutique_id", "B1"},
                                    {"date_only", HrDays::daysFrom(HrDays::today(world.clock), -1)}, {"entree", now().addDays(-1)}});
    const QVariantMap s = snap();
    // p1, p2 and p3 count. p4 has no clock-in, p5 names someone inactive, p6 belongs to B2 and the
    // "old" entry is dated yesterday.
    EXPECT_EQ(s.value(K::pointagesJour).toLongLong(), 3);
    EXPECT_EQ(s.value(K::presentsJour).toLongLong(), 2) << "a1 once, and the entry naming nobody";
}

TEST_F(RhStatsTest, AmountsOfAnotherKindCountZeroAndTheOlderSalaryNameIsRead) {
    // A salary stored as text counts as zero rather than being parsed. The monthly sum is thus
    // 250000 from the older field plus 100000.5, and 350000.5 rounds to 350001. The inactive
    // person's salary is left out.
    employee("a1", "actif", "B1", docdb::Value("1500000"));
    employee("a2", "actif", "B1", docdb::Value(250000), QStringLiteral("salaire"));
    employee("a3", "actif", "B1", docdb::Value(100000.5));
    employee("i1", "inactif", "B1", docdb::Value(9999999));
    prime("m1", 2026, "03", 50000);
    prime("m2", 2026, "03", "70000");
    prime("m3", 2026, "02", 30000);
    bulletin("s1", "a1", 2026, "03", 900000);
    bulletin("s2", "a2", 2026, "02", "800000");
    bulletin("s3", "a3", 2026, "01", 600000.25, "valide");
    bulletin("s4", "a3", 2025, "12", 700000);
    const QVariantMap s = snap();
    // Amounts stored with fractions count, their sums whole.
    EXPECT_DOUBLE_EQ(s.value(K::masseSalarialeMensuelle).toDouble(), 350001);
    // The text amount of m2 counts zero and m3 is February's, which leaves m1.
    EXPECT_DOUBLE_EQ(s.value(K::primesMoisTotal).toDouble(), 50000.0);
    // The year runs over its months: 900000 for March and 600000.25 for January, rounded to
    // 1500000. The text amount of s2 counts zero and s4 belongs to 2025.
    EXPECT_DOUBLE_EQ(s.value(K::masseSalarialeAnnee).toDouble(), 1500000);
    // Only s1 is a payslip of March 2026.
    EXPECT_EQ(s.value(K::bulletinsMois).toLongLong(), 1);

    // The engine gives the same sums from its index rows alone, whoever may read only them.
    struct FromRows {
        UserAction reader;
        QString figure;
        double value;
        qint64 aggregates;  // the payslips' month is counted from them too
    };
    for (const FromRows& c : std::vector<FromRows>{{UserAction::consulterPrimes, K::primesMoisTotal, 50000.0, 1},
                                                   {UserAction::consulterBulletins, K::masseSalarialeAnnee, 1500000, 2}}) {
        SCOPED_TRACE(c.figure.toStdString());
        // The reader holds this one right, so the figure has to come out without the rights that
        // the other figures would need.
        grantOnly({c.reader});
        // The counter keeps growing over the passes, so only its difference across one snapshot
        // tells anything.
        const qint64 before = world.local->aggregatesFromIndexRows();
        EXPECT_DOUBLE_EQ(await(RhStatsService(engineSources()).snapshot("B1", "E1")).value(c.figure).toDouble(), c.value);
        // The bonuses take one aggregate, their sum. The payslips take two: the year's sum and the
        // month's count.
        EXPECT_EQ(world.local->aggregatesFromIndexRows() - before, c.aggregates);
    }
}

TEST_F(RhStatsTest, TheCsvHoldsTheHeaderAndOneLineOfFiguresInTheirExactForms) {
    // 22 working days, 10 active employees, 11 absence days: 5.0.
    for (int i = 0; i < 10; ++i) employee(QStringLiteral("a%1").arg(i), "actif", "B1", docdb::Value(150000));
    // Makes the total 11 against 10 active, so swapped columns would show in the export.
    employee("c1", "conge");
    // The 2nd to the 12th, both included, is 11 days: 11 ÷ (22 × 10) × 100 = 5.
    absence("d1", "a0", "approuve", at(2026, 3, 2), at(2026, 3, 12));
    conge("l1", "enAttente");
    // A February payslip counts for the year but not for the month. The month's payroll is the
    // active salaries instead, 10 × 150000, which happens to give the same amount.
    bulletin("s1", "a1", 2026, "02", 1500000);
    // The 42 milliseconds must not reach the date column, which stops at the seconds.
    world.clock.setNow(QDateTime(QDate(2026, 3, 18), QTime(10, 5, 7, 42)));
    const QVariantMap s = snap();
    EXPECT_EQ(s.value(K::tauxAbsenteismeMois).toDouble(), 5.0);

    const std::vector<QStringList> rows = csv();
    // Stops the test here if a line is missing, since the rows are indexed next.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (QStringList{"Date", "Entreprise", "Boutique", "Effectif actif", "Effectif total", "Effectif en congé",
                                    "Masse salariale de l'année", "Masse salariale du mois", "Devise",
                                    "Taux d'absentéisme du mois (%)", "Congés en attente", "Absences en attente"}));
    // The rate has a decimal comma and two decimals. The amounts have none, as GNF is shown in
    // whole units.
    EXPECT_EQ(rows[1], (QStringList{"18/03/2026 10:05:07", "E1", "B1", "10", "11", "1", "1500000", "1500000", "GNF", "5,00", "1", "0"}));
    // For the whole company the shop column stays, but empty, so the later columns do not move.
    EXPECT_EQ(csv(QString())[1].mid(0, 4), (QStringList{"18/03/2026 10:05:07", "E1", "", "10"}));
    // A currency kept in cents: the amounts in its units, with their decimals.
    EXPECT_EQ(csv(QStringLiteral("B1"), QStringLiteral("EUR"))[1].mid(6, 3), (QStringList{"15000,00", "15000,00", "EUR"}));
}

TEST_F(RhStatsTest, WorkingDaysAndTheAbsenteeismRate) {
    struct Days {
        QDateTime from, to;
        int expected;
    };
    // Both end dates are included and weekends left out. Friday the 20th at 18:00 to Monday the
    // 23rd at 01:00 gives 2, because dates are counted and not elapsed hours. An end before its
    // start gives 0.
    for (const Days& c : {Days{at(2026, 3, 1), at(2026, 3, 31, 23, 59), 22}, Days{at(2026, 2, 1), at(2026, 2, 28), 20},
                          Days{at(2026, 3, 21), at(2026, 3, 22), 0}, Days{at(2026, 3, 20, 18), at(2026, 3, 23, 1), 2},
                          Days{at(2026, 3, 5), at(2026, 3, 4), 0}})
        EXPECT_EQ(RhStatsService::joursOuvresEntre(c.from, c.to), c.expected) << c.from.toString().toStdString();
    // The arguments are absence days, working days and active employees, in that order. A zero in
    // either divisor gives a rate of 0.
    EXPECT_EQ(RhStatsService::tauxAbsenteisme(11, 22, 10), 5.0);
    EXPECT_EQ(RhStatsService::tauxAbsenteisme(11, 0, 10), 0.0);
    EXPECT_EQ(RhStatsService::tauxAbsenteisme(11, 22, 0), 0.0);
}

TEST_F(RhStatsTest, AFailingReadFailsTheSnapshotAndTheExport) {
    employee("a1", "actif");
    // Set once and met by both calls. The error must surface as an exception, because a map of
    // zeros would read like a company without employees.
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::PermissionDenied, "denied"));
    EXPECT_ANY_THROW(snap());
    EXPECT_ANY_THROW(csv());
}

TEST_F(RhStatsTest, AnEntryNamingNoShopCountsForItsEmployeesShop) {
    employee("a1", "actif", "B1");
    employee("b1", "actif", "B2");
    // Manual entries carry no shop.
    const auto manual = [this](const QString& id, const std::optional<QString>& employerId) {
        docdb::Map data{{"entreprise_id", "E1"}, {"date_only", HrDays::today(world.clock)}, {"source", "manuel"},
                        {"entree", now().addSecs(-3600)}};
        if (employerId) data.insert("employer_id", *employerId);
        set("pointages/" + id, data);
    };
    manual("m1", QStringLiteral("a1"));
    manual("m2", QStringLiteral("b1"));  // the other shop's employee
    manual("m3", std::nullopt);          // nobody and no shop: no shop's
    const QVariantMap b1 = snap("B1");
    // With no shop on the entry, the employee's own shop decides: m1 goes to B1 and m2 to B2. m3
    // has neither and appears only in the company's count.
    EXPECT_EQ(b1.value(K::presentsJour).toLongLong(), 1);
    EXPECT_EQ(b1.value(K::pointagesJour).toLongLong(), 1);
    EXPECT_EQ(snap("B2").value(K::presentsJour).toLongLong(), 1);
    EXPECT_EQ(snap(QString()).value(K::presentsJour).toLongLong(), 3) << "the company counts every one";
}
