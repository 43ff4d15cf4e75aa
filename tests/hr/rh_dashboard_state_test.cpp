// The HR dashboard without its widgets: one load of the shop's figures and the company's
// alerts, what a failed or a second load leaves shown, the menu's badges and the rights behind
// each entry and action, the indicators' CSV handed over under its name.
#include "hr/rh_stats_service.h"
#include "support/csv_reader.h"
#include "rh_dashboard_fixture.h"

#include "hr/rh_dashboard_state.h"
#include "hr/rh_stats_keys.h"
#include "session/api_service.h"

namespace {
// Counts the calls instead of showing anything, so a test can tell whether an action got as far as
// a wait.
class RhdsWait : public ApiFeedback {
public:
    void showWait() override { ++waits; }
    void closeWait() override { ++closes; }
    void showError(const QString&, const QString&) override {}
    int waits = 0, closes = 0;
};

class RhDashboardStateTest : public RhDashboardFixture {
protected:
    static Boutique shop(bool withCompany = true) {
        Boutique b;
        b.id = QStringLiteral("B1");
        b.nom = QStringLiteral("Boutique Kaloum");
        if (withCompany) b.entreprise = docdb::Map{{"id", "E1"}};
        return b;
    }
    // The tests wait for the load right after this call without starting one: a state with a
    // company begins its first load by itself.
    std::unique_ptr<RhDashboardState> make(bool withCompany = true) {
        // Keeps the exported bytes and name for the test to read. It captures the fixture, which
        // therefore has to outlive the state.
        RhDashboardSources s{sources(), wait, [this](QByteArray bytes, QString name) -> QCoro::Task<void> {
                                 shared.push_back({std::move(bytes), std::move(name)});
                                 co_return;
                             }};
        return std::make_unique<RhDashboardState>(std::move(s), shop(withCompany));
    }
    static void loaded(RhDashboardState& s) { ASSERT_TRUE(waitUntil([&] { return !s.loading(); }, "the load")); }
    // Two pending leave requests, one pending absence, a contract ending soon and one active
    // employee without last month's payslip: five alerts.
    void fiveAlerts() {
        // One record, one alert: this active employee has no payslip for February.
        employee("a1", "actif");
        conge("l1", "enAttente");
        conge("l2", "enAttente");
        absence("x1", "a1", "en_attente", at(2026, 3, 20), at(2026, 3, 20));
        // Ten days ahead, near enough to raise the alert for a contract's end.
        contrat("c1", now().addDays(10));
    }

    RhdsWait wait;
    std::vector<std::pair<QByteArray, QString>> shared;
};

// An entry without a badge and an entry missing from the menu both give nullopt, so a test of the
// menu itself has to look at modules().
std::optional<int> badgeOf(const RhDashboardState& s, RhDashboardTarget t) {
    for (const RhDashboardModule& m : s.modules())
        if (m.target == t) return m.badge;
    return std::nullopt;
}
}  // namespace

TEST_F(RhDashboardStateTest, FiveAlertsShowThreeWhileTheBadgesCountAllFiveByKind) {
    fiveAlerts();
    auto s = make();
    loaded(*s);
    ASSERT_TRUE(s->stats());
    EXPECT_EQ(s->stats()->value(RhStatsKeys::effectifActif).toLongLong(), 1);
    EXPECT_EQ(s->alerts().size(), 5u);
    // The page shows a short list, while the badges below add up to the full five: 2 + 1 + 1 + 1.
    EXPECT_EQ(s->shownAlerts().size(), 3u);
    EXPECT_EQ(badgeOf(*s, RhDashboardTarget::conges), 2);
    EXPECT_EQ(badgeOf(*s, RhDashboardTarget::absences), 1);
    EXPECT_EQ(badgeOf(*s, RhDashboardTarget::contrats), 1);
    EXPECT_EQ(badgeOf(*s, RhDashboardTarget::bulletins), 1);
    // No alert leads to the employees' entry, so it has no badge at all rather than a zero.
    EXPECT_EQ(badgeOf(*s, RhDashboardTarget::employes), std::nullopt);
    ASSERT_EQ(s->modules().size(), 7u);
    EXPECT_EQ(s->modules()[0].titleKey, "employees");
    EXPECT_EQ(s->modules()[6].titleKey, "payslips");
    EXPECT_EQ(RhDashboardState::targetOf(s->alerts().front()), RhDashboardTarget::conges);
}

TEST_F(RhDashboardStateTest, EachMenuEntryAndQuickActionNeedsItsRight) {
    // Managing payslips gives the action that generates them but not the payslips' menu entry,
    // which hangs on the right to consult them.
    grantOnly({UserAction::consulterConges, UserAction::gererBulletins});
    auto s = make();
    loaded(*s);
    ASSERT_EQ(s->modules().size(), 1u);
    EXPECT_EQ(s->modules()[0].target, RhDashboardTarget::conges);
    EXPECT_EQ(s->quickActions(), std::vector<RhQuickAction>{RhQuickAction::generatePayslips});
    EXPECT_TRUE(s->canChooseLayout());
    EXPECT_FALSE(s->canAddEmployee());

    // Same state, no reload: the menu and the actions are worked out from the rights at each call.
    grantOnly({UserAction::ajouterModifierEmployes});
    EXPECT_TRUE(s->modules().empty()) << "none of the seven consult rights: an empty menu";
    EXPECT_EQ(s->quickActions(), std::vector<RhQuickAction>{RhQuickAction::addEmployee});
    EXPECT_FALSE(s->canChooseLayout());
    EXPECT_TRUE(s->canAddEmployee());
    grantOnly({});
    EXPECT_TRUE(s->quickActions().empty());
}

TEST_F(RhDashboardStateTest, AReloadKeepsTheOldAlertsWhileTheFiguresLoad) {
    fiveAlerts();
    auto s = make();
    loaded(*s);
    // Set after the first load, so only the reload is slowed.
    world.faulty->setLatency(docdb::FaultyClient::Kind::QueryRead, 500);
    // The task runs up to its first wait as soon as it is called, so loading() is already true on
    // the next line. It is kept in a variable and awaited at the end.
    auto reload = s->load();
    EXPECT_TRUE(s->loading());
    EXPECT_EQ(s->alerts().size(), 5u) << "the last alerts stay while the figures spin";
    // The wait moves along the test's clock by 100 at a time, against a delay of 500.
    ASSERT_TRUE(waitUntil(world.clock, 100, [&] { return reload.isReady(); }, "the reload"));
    await(std::move(reload));
    EXPECT_FALSE(s->loading());
}

TEST_F(RhDashboardStateTest, AFailedLoadSaysWhyKeepsTheLastAlertsAndARetryStartsOver) {
    fiveAlerts();
    auto s = make();
    loaded(*s);
    // The failure is limited to one query by the last argument, so the retry below succeeds
    // without clearing it.
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::PermissionDenied, "refused"), false, 1);
    // load itself does not throw; the reason is left in loadError().
    await(s->load());
    EXPECT_FALSE(s->loading());
    EXPECT_FALSE(s->loadError().isEmpty());
    EXPECT_EQ(s->alerts().size(), 5u);
    // A successful load has to clear the old error, or the page would go on showing it.
    await(s->load());
    EXPECT_TRUE(s->loadError().isEmpty());
    EXPECT_EQ(s->alerts().size(), 5u);
}

TEST_F(RhDashboardStateTest, TheExportHandsTheTwoLinesOverUnderTheDaysName) {
    employee("a1", "actif");
    auto s = make();
    loaded(*s);
    // An empty text means that no error occurred; a failure returns its message.
    EXPECT_EQ(await(s->exportIso()), QString());
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].second, "indicateurs_rh_20260318.csv");
    const std::vector<QStringList> rows = readCsv(shared[0].first).rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], RhStatsService::csvHeader.split(';'));
    // The first column is left out of the comparison. The 1500000 is the one employee's base
    // salary, and the fraction is written with a comma, which is why the columns are split at
    // semicolons.
    EXPECT_EQ(rows[1].mid(1), (QStringList{"E1", "B1", "1", "1", "0", "0", "1500000", "GNF", "0,00", "0", "0"})) << rows[1].join(';').toStdString();

    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::PermissionDenied, "denied"), false, 1);
    EXPECT_FALSE(await(s->exportIso()).isEmpty()) << "a failed export says why";
    // Still the one file of the first export: a failed one hands over nothing, not even a header.
    EXPECT_EQ(shared.size(), 1u);
}

TEST_F(RhDashboardStateTest, AShopWithoutCompanyLoadsNothingAndItsExportAndPrintDoNothing) {
    auto s = make(false);
    EXPECT_FALSE(s->loading());
    EXPECT_FALSE(s->entrepriseId());
    EXPECT_FALSE(s->canAddEmployee());
    // Counting restarts here, so the zero checked below speaks for the export and the print alone.
    world.faulty->resetCalls();
    // The empty text is the same answer as a successful export gives, so the checks on shared and
    // wait show that nothing was done.
    EXPECT_EQ(await(s->exportIso()), QString());
    EXPECT_EQ(await(s->printEtatSalaires(2026, "03")), QString());
    EXPECT_TRUE(shared.empty());
    EXPECT_EQ(wait.waits, 0);
    // Plain queries and server-side counts are separate kinds of call; both must stay at zero.
    EXPECT_EQ(calls(docdb::FaultyClient::Kind::QueryRead) + calls(docdb::FaultyClient::Kind::Aggregate), 0);
    // Both come from the clock, with the month padded to two digits as payslips store it.
    EXPECT_EQ(s->currentYear(), 2026);
    EXPECT_EQ(s->currentPeriode(), "03");
}

TEST_F(RhDashboardStateTest, TheFiguresAndAlertsFollowChangesWithoutAReload) {
    employee("a1", "actif");
    auto s = make();
    loaded(*s);
    // The figures before any change; without them the waits below could be met from the start.
    ASSERT_EQ(s->stats()->value(RhStatsKeys::presentsJour).toLongLong(), 0);
    ASSERT_EQ(s->alerts().size(), 1u) << "a1 has no payslip for February";
    settlePosted();  // the followed reads' first answers, the state at opening
    entry("p1", QStringLiteral("a1"));
    // The condition also asks that no load is running, so the value is read from a finished
    // refresh.
    EXPECT_TRUE(waitUntil([&] { return !s->loading() && s->stats()->value(RhStatsKeys::presentsJour).toLongLong() == 1; },
                          "today's entry counted"));
    // February is the month before the clock's, the one the alert is about; a March payslip would
    // not answer it.
    bulletin("s1", "a1", 2026, "02");
    EXPECT_TRUE(waitUntil([&] { return !s->loading() && s->alerts().empty(); }, "the payslip's alert gone"));
    conge("l1", "enAttente");
    EXPECT_TRUE(waitUntil([&] { return !s->loading() && badgeOf(*s, RhDashboardTarget::conges) == 1; }, "the leave's badge"));
}
