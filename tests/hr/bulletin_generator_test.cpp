// The payslip generator: the month's lines from settings, pay data, hours, absences, leave and
// bonuses; one payslip per employee and month; the payslip and its bonuses in one batch.
#include "employer_fixture.h"
#include "payroll_fixture.h"

#include "foundation/app_translations.h"

using docdb::Map;
using docdb::Value;

namespace {

// Adds to the payroll fixture a way to run the generator to its end and ways to pick out and
// compare payslip lines. The tests first store hours, absences, leave or bonuses, then generate,
// because the generator reads them from the store and takes just the employee and the period as
// arguments.
class BulletinGeneratorTest : public PayrollFixture {
protected:
    // Waits for the task and returns its result. A failure escapes as an exception, so a test that
    // expects a refusal calls the generator directly through refusalOf.
    BulletinGenerationResult generate(const Employer& e, const QString& mois = QStringLiteral("03"), int annee = 2025) {
        return await(generator.generer(annee, e, mois));
    }
    // Counts from zero among the lines of one type: nth goes down on a matching type alone,
    // because && stops at the first false test. The pointer leads into the payslip passed in, so
    // with a temporary payslip it must be used within the same full expression, as the calls below
    // do.
    static const LigneBulletin* lineOf(const Bulletin& b, const QString& type, int nth = 0) {
        for (const LigneBulletin& l : b.lignes)
            if (l.type == type && nth-- == 0) return &l;
        return nullptr;
    }
    // ASSERT_TRUE returns from this helper and not from the calling test: a missing line is
    // reported without reading through a null pointer, and the test then goes on.
    static void expectLine(const LigneBulletin* l, double base, double taux, double gain, double retenue) {
        ASSERT_TRUE(l);
        EXPECT_DOUBLE_EQ(l->base, base);
        EXPECT_DOUBLE_EQ(l->taux, taux);
        EXPECT_DOUBLE_EQ(l->gain, gain);
        EXPECT_DOUBLE_EQ(l->retenue, retenue);
    }
    // Takes the task before it is awaited, so that the error becomes a text to compare instead of
    // leaving the test as an exception. The task is moved in because it has a single owner.
    template <typename T>
    static QString refusalOf(QCoro::Task<T>&& task) { return hrRefusal(std::move(task)); }
};

}  // namespace

// The smallest payslip: with no hours, absences or bonuses stored, the salary is paid in full and
// the missing hours are reported as a flag beside the payslip, not as an error. The id joins
// employee, year and two-digit month, which the tests on duplicates rely on.
TEST_F(BulletinGeneratorTest, ABaseSalaryAloneIsOneLineAndAMonthWithoutHours) {
    const BulletinGenerationResult r = generate(employee(300000));
    const Bulletin& b = r.bulletin;
    EXPECT_EQ(b.id, "e1_2025_03");
    ASSERT_EQ(b.lignes.size(), 1u);
    EXPECT_EQ(b.lignes[0].type, "normal");
    EXPECT_EQ(b.lignes[0].libelle, AppTranslations::tr("bulletin_line_base_salary"));
    expectLine(&b.lignes[0], 300000, 1, 300000, 0);
    EXPECT_DOUBLE_EQ(b.totalBrut, 300000);
    EXPECT_DOUBLE_EQ(b.totalRetenues, 0);
    EXPECT_DOUBLE_EQ(b.totalNet, 300000);
    EXPECT_DOUBLE_EQ(b.heuresTravaillees, 0);
    EXPECT_TRUE(r.sansHeures);
    EXPECT_EQ(b.statut, "brouillon");
    EXPECT_EQ(b.periodeDebut, day(3, 1));
    // The period runs to the last second of the last day, so that a moment during the 31st still
    // falls inside it.
    EXPECT_EQ(b.periodeFin, QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59)));
    // The date comes from the test's clock and not from the system's, which is what makes an exact
    // comparison possible.
    EXPECT_EQ(b.dateBulletin, world.clock.now());
    EXPECT_EQ(stored("bulletins/e1_2025_03").value("entreprise_id"), Value("E1"));
}

TEST_F(BulletinGeneratorTest, OvertimeIsPaidAtTheHourlyRateWithItsTwoPremiums) {
    // 352000 over 22 days of 8 hours: 2000 an hour, 16000 a day.
    struct Case {
        // Serves both as the employee's id and as the prefix of the entries' ids, which keeps the
        // hours of the two cases apart in the same store.
        const char* id;
        int hoursADay;  // ten validated days, 8 hours normal each
        double overtime, pay;
    };
    // Each day gives 8 normal hours and the rest as overtime: 14 hours over ten days make 10 × 6 =
    // 60, and 12 hours make 10 × 4 = 40. The first 50 hours carry the 25 % premium and those
    // beyond it 50 %.
    for (const Case& c : std::vector<Case>{{"o60", 14, 60, 50 * 2000 * 1.25 + 10 * 2000 * 1.5}, {"o40", 12, 40, 40 * 2000 * 1.25}}) {
        SCOPED_TRACE(c.id);
        for (int d = 3; d < 13; ++d) entry(QStringLiteral("%1-%2").arg(c.id).arg(d), day(3, d), c.hoursADay, c.id);
        const BulletinGenerationResult r = generate(employee(352000, {}, c.id));
        EXPECT_FALSE(r.sansHeures);
        EXPECT_DOUBLE_EQ(r.bulletin.heuresTravaillees, 80);
        EXPECT_DOUBLE_EQ(r.bulletin.heuresSupplementaires, c.overtime);
        EXPECT_DOUBLE_EQ(r.bulletin.totalBrut, 352000 + c.pay);
    }
    // Each premium on its own line, so that each line says its premium.
    expectLine(lineOf(payslipAt("o60_2025_03"), "heures_sup"), 50, 2000, 125000, 0);
    // Read back from the store, so this also shows that the two overtime lines were saved
    // separately and in order: 10 × 2000 × 1.5 = 30000.
    expectLine(lineOf(payslipAt("o60_2025_03"), "heures_sup", 1), 10, 2000, 30000, 0);
    expectLine(lineOf(payslipAt("o40_2025_03"), "heures_sup"), 40, 2000, 100000, 0);
    // Forty hours stay under the limit of 50, and the second tier then makes no line at all rather
    // than one of zero.
    EXPECT_FALSE(lineOf(payslipAt("o40_2025_03"), "heures_sup", 1));
}

TEST_F(BulletinGeneratorTest, EveryAmountIsWholeRoundedOnceAtItsLine) {
    // 3 000 000 over 22 days of 8 hours: 17 045.45… an hour, 136 363.63… a day.
    entry("x1", day(3, 3), 10);  // 2 h of overtime
    // One day, since an absence counts both its first and its last day.
    absence("a1", "non_justifiee", day(3, 10), day(3, 10));
    payslip("old", "e1", "02", 2953267.045, "valide");  // stored before amounts were whole
    const Bulletin b = generate(employee(3000000)).bulletin;
    struct Case {
        const char* line;
        const LigneBulletin* l;
        double base, taux, gain, retenue;
    };
    for (const Case& c : {Case{"overtime: 2 × 17 045.45 × 1.25 = 42 613.64", lineOf(b, "heures_sup"), 2, 17045, 42614, 0},
                          Case{"a day unpaid: 136 363.64", lineOf(b, "deduction"), 136364, 1, 0, 136364}}) {
        SCOPED_TRACE(c.line);
        expectLine(c.l, c.base, c.taux, c.gain, c.retenue);
    }
    // The call needs this-> because the new variable has the method's name and already hides it in
    // its own initialiser.
    const Map stored = this->stored("bulletins/e1_2025_03");
    EXPECT_EQ(stored.value("total_brut").toDouble(), 3042614.0);
    EXPECT_EQ(stored.value("total_retenues").toDouble(), 136364.0);
    // The net is the difference of two totals that are already whole, 3 042 614 − 136 364, so it
    // needs no rounding of its own and the payslip adds up.
    EXPECT_EQ(stored.value("total_net").toDouble(), 2906250.0);
    // The earlier payslip enters the sum as 2953267 and not 2953267.045, so an old fraction does
    // not spread into new totals: 2953267 + 2906250 = 5859517.
    EXPECT_EQ(stored.value("ytd_net").toDouble(), 2953267.0 + 2906250.0);
    // The year's payroll gives the same figure as the payslip's own year to date, which means it
    // rounds the old net as well and counts the payslip just made although that is still a draft.
    EXPECT_EQ(await(bulletins.masseSalarialeAnnee(2025, "E1")), 2953267.0 + 2906250.0);
}

// Two filters are at work. An absence is listed when it is approved and starts in the month, which
// drops a3 (pending) and a4 (begun in February). Of those listed, unpaid leave and unjustified
// absence are deducted and sick leave is not.
TEST_F(BulletinGeneratorTest, UnpaidAbsencesAreDeductedWholeInTheMonthTheyStart) {
    absence("a1", "conge_sans_solde", day(3, 10), day(3, 12));
    absence("a2", "maladie", day(3, 17), day(3, 18));
    absence("a3", "non_justifiee", day(3, 20), day(3, 20), "en_attente");
    absence("a4", "non_justifiee", day(2, 27), day(3, 3));
    const Bulletin b = generate(employee(352000)).bulletin;
    ASSERT_EQ(b.absences.size(), 2u) << "the approved absences that start in the month, of any kind";
    EXPECT_EQ(b.absences[0].type, TypeAbsence::conge_sans_solde);
    EXPECT_EQ(b.absences[1].type, TypeAbsence::maladie);
    // The 10th to the 12th is three days with both ends counted, at 352000 / 22 = 16000 a day.
    expectLine(lineOf(b, "deduction"), 16000, 3, 0, 48000);
    EXPECT_EQ(lineOf(b, "deduction")->libelle, AppTranslations::trParams("bulletin_line_unpaid_absence", {{"days", "3"}}));
    EXPECT_FALSE(lineOf(b, "deduction", 1)) << "sick leave deducts nothing";
    EXPECT_DOUBLE_EQ(b.totalNet, 352000 - 48000);

    // From the last day of March for five days: five in March, none in April.
    absence("b1", "non_justifiee", day(3, 31), day(4, 4), "approuve", "e2");
    // The month of the first day takes the whole absence, 5 × 16000 = 80000. Splitting it by
    // month, or also counting it in April, would deduct the same days differently or twice.
    expectLine(lineOf(generate(employee(352000, {}, "e2")).bulletin, "deduction"), 16000, 5, 0, 80000);
    EXPECT_FALSE(lineOf(generate(employee(352000, {}, "e2"), "04").bulletin, "deduction"));
}

// Four bonuses differ in status or month, and one alone qualifies: granted and for March. The
// payslip must pay that one and mark it as used, and leave the others untouched.
TEST_F(BulletinGeneratorTest, BenefitsBonusesAndFixedDeductionsMakeTheirLines) {
    bonus("p1", 10000, "validee");
    bonus("p2", 7000, "projet");
    bonus("p3", 3000, "annulee");
    bonus("p4", 500, "validee", "e1", "04");
    // The transport bonus in the employee's data is there to be ignored: it makes no line, and the
    // gross below has no room for its 99999.
    const Employer e = employee(300000, {{"avantage_nature", 20000}, {"impot_revenu", 25000}, {"mutuelle_sante", 10000},
                                         {"assurance_vie", 5000}, {"prime_transport", 99999}});
    const Bulletin b = generate(e).bulletin;
    QStringList kinds;
    for (const LigneBulletin& l : b.lignes) kinds << l.type;
    // The order matters to the checks that follow, because the three fixed deductions share one
    // type and are told apart by position: tax, mutual, insurance.
    EXPECT_EQ(kinds, (QStringList{"normal", "avantage", "prime", "deduction", "deduction", "deduction"}));
    expectLine(lineOf(b, "avantage"), 20000, 1, 20000, 0);
    expectLine(lineOf(b, "prime"), 10000, 1, 10000, 0);
    // A fixed deduction shows the salary as its base and 1 as its rate, yet the amount held back
    // is the one set for the employee, so retenue is not base × taux here.
    expectLine(lineOf(b, "deduction", 0), 300000, 1, 0, 25000);
    expectLine(lineOf(b, "deduction", 1), 300000, 1, 0, 10000);
    expectLine(lineOf(b, "deduction", 2), 300000, 1, 0, 5000);
    EXPECT_EQ(lineOf(b, "deduction", 0)->libelle, AppTranslations::tr("bulletin_line_income_tax"));
    EXPECT_DOUBLE_EQ(b.totalBrut, 330000);
    EXPECT_DOUBLE_EQ(b.totalRetenues, 40000);
    EXPECT_DOUBLE_EQ(b.totalNet, 290000);
    // The granted bonus now belongs to the payslip; the others are not paid.
    EXPECT_EQ(statutOf("p1"), "integree");
    EXPECT_EQ(stored("primes/p1").value("bulletin_id"), Value(b.id));
    EXPECT_EQ(statutOf("p2"), "projet");
    EXPECT_EQ(statutOf("p3"), "annulee");
    // Granted, but for April: it keeps its status, as March must not use it up.
    EXPECT_EQ(statutOf("p4"), "validee");
}

// The leave runs from the 28th of May to the 3rd of June, seven days with both ends. Each of the
// two months shows all seven, not 4 and 3. The unpaid leave c3 lies inside May and would make it 9
// if it were counted.
TEST_F(BulletinGeneratorTest, PaidLeaveCountsWholeInEachMonthItTouches) {
    leave("c1", day(5, 28), day(6, 3));
    // The same dates with a number of days of its own: the 5 given wins over the 7 that the dates
    // would make.
    leave("c2", day(5, 28), day(6, 3), 5, "e2");
    set("conges/c3", Map{{"employer", awa().embedded()}, {"employer_id", "e1"}, {"date_debut", Value(day(5, 5))},
                         {"date_fin", Value(day(5, 6))}, {"type", "sansSolde"}, {"statut", "approuve"}});
    for (const char* mois : {"05", "06"}) {
        SCOPED_TRACE(mois);
        EXPECT_EQ(generate(employee(300000), mois).bulletin.congesPayes, 7);
        EXPECT_EQ(generate(employee(300000, {}, "e2"), mois).bulletin.congesPayes, 5);
    }
    EXPECT_EQ(generate(employee(300000), "04").bulletin.congesPayes, 0);
}

// March adds to its own 300 just January's 100, which makes 400. February is a draft, April comes
// later and the 5000 belongs to 2024.
TEST_F(BulletinGeneratorTest, TheYearToDateAddsTheValidatedEarlierMonths) {
    payslip("jan", "e1", "01", 100, "valide");
    payslip("feb", "e1", "02", 200, "brouillon");
    payslip("apr", "e1", "04", 1000, "valide");
    payslip("old", "e1", "01", 5000, "valide", Value("E1"), 2024);
    const Bulletin march = generate(employee(300)).bulletin;
    EXPECT_EQ(march.ytdNet, 400.0);
    EXPECT_EQ(march.ytdBrut, 400.0);
    EXPECT_EQ(march.ytdRetenues, 0.0);
    // With nothing before it in the year, the year to date equals the month itself. The tax of
    // 1000 keeps the deductions from being zero, which would prove nothing.
    const Bulletin january = generate(employee(250000, {{"impot_revenu", 1000}}, "e2"), "01").bulletin;
    EXPECT_EQ(january.ytdBrut, january.totalBrut);
    EXPECT_EQ(january.ytdNet, january.totalNet);
    EXPECT_EQ(january.ytdRetenues, january.totalRetenues);
}

// The period keeps the text it was given, while the id and the number use the month padded to two
// digits. The number takes at most the first eight characters of the employee's id, so A1B2C3D4E5
// gives A1B2C3D4 and e9 stays whole.
TEST_F(BulletinGeneratorTest, TheMonthIsStoredAsGivenAndNumberedOnTwoDigits) {
    const Bulletin b = generate(employee(300000, {}, "A1B2C3D4E5"), "3").bulletin;
    EXPECT_EQ(b.periode, "3");
    EXPECT_EQ(b.numeroBulletin, QString("202503-A1B2C3D4"));
    EXPECT_EQ(b.id, "A1B2C3D4E5_2025_03");
    EXPECT_EQ(generate(employee(1000, {}, "e9"), "12").bulletin.numeroBulletin, QString("202512-e9"));
    EXPECT_EQ(payslipAt("e9_2025_12").periodeFin, QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)));
}

TEST_F(BulletinGeneratorTest, AnEmployeesMonthHasOnePayslip) {
    bonus("p1", 10000, "validee");
    generate(employee(300000));
    // Both spellings lead to the same id, e1_2025_03, so writing the month differently does not
    // get a second payslip made.
    for (const char* mois : {"03", "3"}) {
        SCOPED_TRACE(mois);
        EXPECT_EQ(refusalOf(generator.generer(2025, employee(300000), mois)), "payslip_already_exists");
    }
    // One stored meanwhile by another device, seen only by the create itself.
    world.faulty->failWith(HrCall::Commit, docdb::Error(docdb::Code::AlreadyExists, "exists"), false, 1);
    // Employee e2 has no payslip yet, so a look beforehand finds nothing, and it is the commit
    // that fails with AlreadyExists. The caller gets the same refusal in both situations.
    EXPECT_EQ(refusalOf(generator.generer(2025, employee(300000, {}, "e2"), "03")), "payslip_already_exists");
    EXPECT_EQ(count("bulletins"), 1);
    // The refused attempts left the bonus tied to the first payslip.
    EXPECT_EQ(stored("primes/p1").value("bulletin_id"), Value("e1_2025_03"));
}

TEST_F(BulletinGeneratorTest, BadSettingsOrMonthsAreRefusedBeforeAnyWrite) {
    bonus("p1", 10000, "validee");
    struct Case {
        const char* name;
        Map settings;
        QString mois;
        const char* refusal;
    };
    // Days and hours divide the salary, so zero or negative values are refused instead of giving
    // an endless or negative rate. Half an hour a day is refused too, although it is above zero.
    // The last two cases keep the settings valid so that the month alone is at fault.
    for (const Case& c : std::vector<Case>{{"no working days", Map{{"jours_ouvres_mois", 0}}, "03", "payroll_settings_invalid"},
                                           {"negative hours", Map{{"heures_par_jour", -8}}, "03", "payroll_settings_invalid"},
                                           {"a day under an hour", Map{{"heures_par_jour", 0.5}}, "03", "payroll_settings_invalid"},
                                           {"month 13", Map{}, "13", "payslip_period_invalid"},
                                           {"month x", Map{}, "x", "payslip_period_invalid"}}) {
        SCOPED_TRACE(c.name);
        set("rh_compliance_config/E1", c.settings);
        // Reset after the settings are stored, so that the count covers what the generator does
        // and nothing from the setup.
        world.faulty->resetCalls();
        EXPECT_EQ(refusalOf(generator.generer(2025, employee(352000), c.mois)), c.refusal);
        EXPECT_EQ(calls(HrCall::Commit), 0);
    }
    EXPECT_EQ(count("bulletins"), 0);
    EXPECT_EQ(statutOf("p1"), "validee");
    // The right to validate payslips does not include making them. Valid settings are put back
    // next, so that the missing right is the one possible reason for the refusal.
    grantOnly({UserAction::validerBulletins});
    set("rh_compliance_config/E1", Map{});
    EXPECT_EQ(refusalOf(generator.generer(2025, employee(352000), "03")), "permission_denied");
}

TEST_F(BulletinGeneratorTest, ThePayslipAndItsBonusesLandTogetherOrNotAtAll) {
    bonus("p1", 10000, "validee");
    // The failure is set for one commit. The second generate below therefore goes through, and
    // finds the bonus still granted because the failed batch changed nothing.
    world.faulty->failWith(HrCall::Commit, docdb::Error(docdb::Code::Unavailable, "lost"), false, 1);
    EXPECT_ANY_THROW(generate(employee(300000)));
    EXPECT_EQ(count("bulletins"), 0);
    EXPECT_EQ(statutOf("p1"), "validee");
    const Bulletin b = generate(employee(300000)).bulletin;
    expectLine(lineOf(b, "prime"), 10000, 1, 10000, 0);
    EXPECT_EQ(statutOf("p1"), "integree");
}

TEST_F(BulletinGeneratorTest, TheCompanysRunMakesTheMissingPayslipsOnlyAndAgainNothing) {
    // Four employees for one payslip to make: e1 already has its own, e3 gets one under another
    // month text, e4 is inactive, and e2 is left.
    for (const char* id : {"e1", "e2", "e3"}) storeEmployee(employee(300000, {}, id));
    storeEmployee(employee(300000, {{"status", "inactif"}}, "e4"));
    generate(employee(300000));
    // Made meanwhile on another device, under a month text the run does not look for.
    generate(employee(300000, {}, "e3"), "3");
    world.faulty->resetCalls();
    // The result counts the payslips made, not the employees looked at. The existing payslip of e3
    // is passed over without ending the run or adding to the count.
    EXPECT_EQ(await(generator.genererPourEntreprise(2025, "E1", "03")), 1);
    EXPECT_TRUE(get("bulletins/e2_2025_03").exists());
    EXPECT_FALSE(get("bulletins/e4_2025_03").exists()) << "inactive";
    EXPECT_EQ(count("bulletins"), 3);

    // Again: nothing more, and nothing written.
    world.faulty->resetCalls();
    EXPECT_EQ(await(generator.genererPourEntreprise(2025, "E1", "03")), 0);
    // A run with nothing to make must not even send an empty batch.
    EXPECT_EQ(calls(HrCall::Commit), 0);
    EXPECT_EQ(count("bulletins"), 3);
    // Making payslips moves no money: no cash register, expense or order is created.
    for (const char* c : {"caisses", "depenses", "commandes"}) EXPECT_EQ(count(c), 0) << c;
}

TEST_F(BulletinGeneratorTest, AMonthJoinedOrLeftIsPaidForItsCalendarDays) {
    struct Case {
        const char* what;
        std::optional<QDateTime> hired;
        std::optional<QDateTime> ended;
        QString mois;
        double gain;
        int days;  // 0: the whole month, the plain line
    };
    // The salaries are chosen to give a whole amount per calendar day: 310000 / 31 = 10000 and
    // 308000 / 28 = 11000. Hired on the 25th is 7 days, or 70000, and hired on the 11th of
    // February is 18 days, or 198000. The day of hiring and the day of leaving are both paid.
    const std::vector<Case> cases{
        {"hired on the 25th of December", day(12, 25), std::nullopt, "12", 70000, 7},
        {"hired on the 1st", day(12, 1), std::nullopt, "12", 310000, 0},
        {"hired before the month", day(6, 10, 2024), std::nullopt, "12", 310000, 0},
        {"left on the 10th of March", std::nullopt, day(3, 10), "03", 100000, 10},
        {"hired on the 11th of February", day(2, 11), std::nullopt, "02", 198000, 18},  // 18 of 28 days
        {"hired after the month", day(4, 2), std::nullopt, "03", 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double base = c.mois == "02" ? 308000 : 310000;  // whole shares of 28 and 31 days
        docdb::Map extra;
        if (c.hired) extra.insert("date_engagement", Value(*c.hired));
        if (c.ended) extra.insert("date_fin", Value(*c.ended));
        // A new id for every case, since several of them use the same month and a shared employee
        // would be refused a second payslip.
        const Employer e = employee(qint64(base), extra, QStringLiteral("p%1").arg(++n));
        const Bulletin b = generate(e, c.mois).bulletin;
        const LigneBulletin* l = lineOf(b, "normal");
        ASSERT_TRUE(l);
        EXPECT_DOUBLE_EQ(l->base, base);
        // Zero days stands for two situations, a full month and a hire after the month. Comparing
        // the gain separates them, and for the late hire the label is left unchecked.
        const bool whole = c.days == 0 && c.gain == base;
        EXPECT_DOUBLE_EQ(l->gain, c.gain);
        EXPECT_DOUBLE_EQ(b.totalBrut, l->gain);
        if (c.days > 0)
            EXPECT_EQ(l->libelle, AppTranslations::trParams("bulletin_line_base_salary_prorated",
                                                            {{"days", QString::number(c.days)},
                                                             {"month_days", c.mois == "02" ? "28" : "31"}}));
        else if (whole)
            EXPECT_EQ(l->libelle, AppTranslations::tr("bulletin_line_base_salary"));
    }
    // A share that is not whole is rounded once, to the unit.
    EXPECT_DOUBLE_EQ(BulletinBaseDuMois::of(300000, QDate(2026, 12, 1), day(12, 25, 2026), std::nullopt).montant, 67742);
}
