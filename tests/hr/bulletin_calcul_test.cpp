// The payroll's arithmetic on its own: an employee, the month's entries and the settings give the
// pay lines and totals in whole units, without a database.
#include "hr/bulletin_calcul.h"

#include "hr/ligne_bulletin_keys.h"

#include <gtest/gtest.h>

namespace {

// Filled by position in the cases, in the order salary, benefit in kind, tax, mutual, insurance,
// hired, left. A case writes just the leading values it needs, so {300000} is a salary with zero
// for the other amounts and no dates. Reordering the fields would silently shift amounts between
// cases.
struct Pay {
    qint64 salaire = 0;
    qint64 avantage = 0;
    qint64 impot = 0;
    qint64 mutuelle = 0;
    qint64 assurance = 0;
    std::optional<QDateTime> engagement;
    std::optional<QDateTime> fin;
};

// What a case expects of one line. For a day or hour line, base is the rounded rate or the count
// as the payslip shows it, while gain and retenue are whole units.
struct Line {
    QString type;
    double base, taux;
    qint64 gain, retenue;
};

// Copies the pay data into an employee whose id is fixed, since the calculation is checked on its
// amounts and dates and not on who is paid.
Employer employeeOf(const Pay& p) {
    Employer e;
    e.id = QStringLiteral("e1");
    e.salaireBase = p.salaire;
    e.avantageNature = p.avantage;
    e.impotRevenu = p.impot;
    e.mutuelleSante = p.mutuelle;
    e.assuranceVie = p.assurance;
    e.dateEngagement = p.engagement;
    e.dateFin = p.fin;
    return e;
}

// Starts from the defaults and then sets the four values the amounts depend on, so a change of
// default days, hours or premiums cannot move the expected figures.
RhComplianceConfig settingsOf(qint64 jours, qint64 heures, double tier1, double tier2) {
    RhComplianceConfig s = RhComplianceConfig::defaults(QStringLiteral("E1"));
    s.joursOuvresMois = jours;
    s.heuresParJour = heures;
    s.tauxHsTier1 = tier1;
    s.tauxHsTier2 = tier2;
    return s;
}

// Nine in the morning rather than midnight: a hire or leaving date must count as a whole calendar
// day whatever its time.
QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(9, 0)); }

}  // namespace

TEST(BulletinCalcul, LinesAndTotalsFromPayDataEntriesAndSettings) {
    namespace LT = LigneBulletinType;
    const RhComplianceConfig standard = settingsOf(22, 8, 0.25, 0.5);
    // The month's entries are also given by position: first day of the month, bonuses, normal
    // hours, overtime hours, unpaid days. {march, 0, 80, 60} is thus 80 normal hours and 60 of
    // overtime.
    struct Case {
        const char* what;
        Pay pay;
        BulletinEntreesDuMois mois;
        RhComplianceConfig settings;
        std::vector<Line> lines;
        qint64 brut, retenues;
        bool sansHeures;
    };
    const QDate march(2025, 3, 1);
    // Overtime is computed from the exact hourly rate and not from the rounded base on the line: 3
    // 000 000 / 176 × 2 × 1.25 = 42 613.64 gives 42 614, while 17 045 × 2 × 1.25 = 42 612.5 would
    // give 42 613. A part month works likewise: 300 000 × 7 / 31 = 67 741.94 gives 67 742.
    const std::vector<Case> cases{
        {"a base salary alone", {300000}, {march}, standard, {{LT::normal, 300000, 1, 300000, 0}}, 300000, 0, true},
        {"normal hours only: paid the base, not warned",
         {300000}, {march, 0, 80, 0}, standard, {{LT::normal, 300000, 1, 300000, 0}}, 300000, 0, false},
        // 352 000 over 22 days of 8 hours: 2 000 an hour.
        {"60 hours of overtime: 50 at the first premium, 10 at the second",
         {352000},
         {march, 0, 80, 60},
         standard,
         {{LT::normal, 352000, 1, 352000, 0}, {LT::heuresSup, 50, 2000, 125000, 0}, {LT::heuresSup, 10, 2000, 30000, 0}},
         507000,
         0,
         false},
        {"40 hours of overtime: one line", {352000}, {march, 0, 80, 40}, standard,
         {{LT::normal, 352000, 1, 352000, 0}, {LT::heuresSup, 40, 2000, 100000, 0}}, 452000, 0, false},
        // 3 000 000: 17 045.45… an hour, 136 363.63… a day; each amount rounded once at its line.
        {"fractions rounded half away from zero at each line",
         {3000000},
         {march, 0, 8, 2, 1},
         standard,
         {{LT::normal, 3000000, 1, 3000000, 0}, {LT::heuresSup, 2, 17045, 42614, 0}, {LT::deduction, 136364, 1, 0, 136364}},
         3042614,
         136364,
         false},
        {"overtime worth less than half a unit makes no line", {100}, {march, 0, 8, 0.1}, standard,
         {{LT::normal, 100, 1, 100, 0}}, 100, 0, false},
        {"unpaid days at the daily rate", {352000}, {march, 0, 0, 0, 3}, standard,
         {{LT::normal, 352000, 1, 352000, 0}, {LT::deduction, 16000, 3, 0, 48000}}, 352000, 48000, true},
        {"benefits, bonuses and the fixed deductions in their order",
         {300000, 20000, 25000, 10000, 5000},
         {march, 10000},
         standard,
         {{LT::normal, 300000, 1, 300000, 0},
          {LT::avantage, 20000, 1, 20000, 0},
          {LT::prime, 10000, 1, 10000, 0},
          {LT::deduction, 300000, 1, 0, 25000},
          {LT::deduction, 300000, 1, 0, 10000},
          {LT::deduction, 300000, 1, 0, 5000}},
         330000,
         40000,
         true},
        // 200 000 over 20 days of 10 hours: 1 000 an hour, premiums of 50 % and 100 %.
        {"the enterprise's own days, hours and premiums",
         {200000},
         {march, 0, 100, 55, 2},
         settingsOf(20, 10, 0.5, 1.0),
         {{LT::normal, 200000, 1, 200000, 0},
          {LT::heuresSup, 50, 1000, 75000, 0},
          {LT::heuresSup, 5, 1000, 10000, 0},
          {LT::deduction, 10000, 2, 0, 20000}},
         285000,
         20000,
         false},
        {"hired on the 25th of December: 7 of 31 days, rounded once",
         {300000, 0, 0, 0, 0, at(2026, 12, 25)},
         {QDate(2026, 12, 1)},
         standard,
         {{LT::normal, 300000, 7.0 / 31.0, 67742, 0}},
         67742,
         0,
         true},
        {"left on the 10th of February: 10 of 28 days", {280000, 0, 0, 0, 0, std::nullopt, at(2025, 2, 10)},
         {QDate(2025, 2, 1)}, standard, {{LT::normal, 280000, 10.0 / 28.0, 100000, 0}}, 100000, 0, true},
        {"hired after the month: nothing earned", {300000, 0, 0, 0, 0, at(2025, 4, 2)}, {march}, standard,
         {{LT::normal, 300000, 0, 0, 0}}, 0, 0, true},
        {"deductions above the pay leave a negative net", {100000, 0, 150000}, {march}, standard,
         {{LT::normal, 100000, 1, 100000, 0}, {LT::deduction, 100000, 1, 0, 150000}}, 100000, 150000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BulletinCalcule out = BulletinCalcul::calculer(employeeOf(c.pay), c.mois, c.settings);
        // Fatal on purpose: the loop below indexes both lists with the same i, so a missing line
        // must stop the test before it reads past the end.
        ASSERT_EQ(out.lignes.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(out.lignes[i].type, c.lines[i].type);
            EXPECT_DOUBLE_EQ(out.lignes[i].base, c.lines[i].base);
            EXPECT_DOUBLE_EQ(out.lignes[i].taux, c.lines[i].taux);
            EXPECT_EQ(out.lignes[i].gain, c.lines[i].gain);
            EXPECT_EQ(out.lignes[i].retenue, c.lines[i].retenue);
        }
        EXPECT_EQ(out.brut, c.brut);
        EXPECT_EQ(out.retenues, c.retenues);
        // The net is derived here instead of being listed in each case. It may go below zero: 100
        // 000 − 150 000 leaves −50 000, with no floor at zero.
        EXPECT_EQ(out.net, c.brut - c.retenues);
        // True when neither normal nor overtime hours were entered. Unpaid days alone do not count
        // as hours, and the pay is still calculated.
        EXPECT_EQ(out.sansHeures, c.sansHeures);
    }
}

// The calculation returns translation keys and parameters instead of finished text, so the wording
// can be chosen later. The parameters are compared as text, "21" and not 21.
TEST(BulletinCalcul, LabelsAreKeysWithTheirCounts) {
    // Hired on the 11th of March: both ends count, so 31 − 11 + 1 = 21 days of 31 are paid, which
    // brings out the prorated label instead of the plain one.
    Pay pay{310000, 0, 1000, 0, 0, at(2025, 3, 11)};
    const BulletinCalcule out = BulletinCalcul::calculer(employeeOf(pay), {QDate(2025, 3, 1), 0, 0, 3, 2},
                                                         settingsOf(22, 8, 0.25, 0.5));
    struct Case {
        QString key;
        TrParams params;
    };
    // Three overtime hours fit in the first tier, so there is one overtime line, and its label
    // takes no parameters. The absence comes before the income tax, and the zero mutual and
    // insurance make no lines.
    const std::vector<Case> expected{
        {QStringLiteral("bulletin_line_base_salary_prorated"), {{QStringLiteral("days"), "21"}, {QStringLiteral("month_days"), "31"}}},
        {QStringLiteral("bulletin_line_overtime"), {}},
        {QStringLiteral("bulletin_line_unpaid_absence"), {{QStringLiteral("days"), "2"}}},
        {QStringLiteral("bulletin_line_income_tax"), {}},
    };
    ASSERT_EQ(out.lignes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].key.toStdString());
        EXPECT_EQ(out.lignes[i].libelleKey, expected[i].key);
        EXPECT_EQ(out.lignes[i].params, expected[i].params);
    }
}
