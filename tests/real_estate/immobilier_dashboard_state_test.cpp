// The real-estate dashboard and the alerts page without their windows: the sweeps before the
// figures, the menu's counts and rights, the year switch where the year last asked wins, a failed
// sweep, the buildings strip's rules, and the alerts page's reminders by right.
#include "real_estate_fixture.h"

#include "foundation/app_translations.h"

#include "clock/clock.h"
#include "foundation/firestore_index_debug.h"
#include "foundation/local_keys.h"
#include "foundation/view_mode_store.h"
#include "real_estate/immo_alertes_state.h"
#include "real_estate/immobilier_dashboard_state.h"
#include "support/faulty_client.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using docdb::Timestamp;

// The application's client, where the late sweep's read fails (with a missing index when asked)
// and the income of one year answers only once the clock has moved on a second.
class DashTestClient : public docdb::FaultyClient {
public:
    DashTestClient(std::shared_ptr<docdb::Client> inner, platform::Clock& clock) : FaultyClient(std::move(inner), clock), clock_(clock) {}
    // hold() reads the query by reference, so it must be finished before the query is moved into
    // the real call. An error thrown there leaves through this task, as a failed read would.
    QCoro::Task<docdb::QuerySnapshot> getQuery(docdb::QuerySpec query, docdb::Source source) override {
        auto before = hold(query);
        co_await before;
        auto inner = FaultyClient::getQuery(std::move(query), source);
        co_return co_await inner;
    }
    // The same gate as for plain reads, so a figure asked as a sum is delayed or refused like one
    // asked as rows.
    QCoro::Task<docdb::AggregateSnapshot> aggregate(docdb::QuerySpec query, std::vector<docdb::AggregateField> fields) override {
        auto before = hold(query);
        co_await before;
        auto inner = FaultyClient::aggregate(std::move(query), std::move(fields));
        co_return co_await inner;
    }
    // Fails the sweep's read, or waits a second on the clock for the slow year's income.
    QCoro::Task<void> hold(const docdb::QuerySpec& query) {
        // A query is recognised by its filters, not by its caller: a due date before some moment
        // marks the sweep, and a payment date from a moment in the slow year marks the income.
        bool pendingBefore = false, paidIn = false;
        for (const docdb::Filter& f : query.filters) {
            if (f.field == QLatin1String("date_prevue") && f.op == docdb::Filter::Op::Lt) pendingBefore = true;
            if (f.field == QLatin1String("date_paiement") && f.op == docdb::Filter::Op::Ge && f.value.isTimestamp() &&
                f.value.toTimestamp().toDateTime().date().year() == slowYear)
                paidIn = true;
        }
        if (pendingBefore && failSweep) {
            // Both failures stop the sweep, but this text is one that FirestoreIndexDebug takes
            // for a missing index, so the state has to report it by another way than a refused
            // right.
            if (sweepIndex) throw docdb::Error("failed-precondition", "The query requires an index. You can create it here: https://x/create_composite=late");
            throw docdb::Error("permission-denied", "Lecture des échéances refusée");
        }
        if (paidIn) {
            // The wait is measured on the test's clock, so the answer stays held for as long as a
            // test leaves that clock still.
            auto wait = platform::sleepFor(1000, clock_);
            co_await wait;
        }
    }
    bool failSweep = false;
    // Has an effect only while failSweep is on.
    bool sweepIndex = false;
    // No query falls in year 0, so by default nothing is slowed.
    int slowYear = 0;

private:
    platform::Clock& clock_;
};

class ImmobilierDashboardStateTest : public RealEstateFixture {
protected:
    // The middle of March 2025: the 14th is yesterday, and 2025 is the year shown first.
    ImmobilierDashboardStateTest() { world.clock.setNow(QDateTime(QDate(2025, 3, 15), QTime(10, 0))); }

    static Map shopCopy() { return Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}}; }
    QDateTime at(int y, int m, int d, int h = 0) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }
    // The building is given for a flat and left out for a house or a building itself. The creation
    // date matters to the strip, which shows the newest first.
    void bien(const QString& id, const QString& type, const QString& statut, const std::optional<Map>& immeuble = std::nullopt,
              const QDateTime& created = QDateTime(QDate(2025, 1, 1), QTime(0, 0))) {
        Map m{{"nom", id}, {"type", type}, {"statut", statut}, {"boutique", shopCopy()}, {"date_creation", Timestamp::fromDateTime(created)}};
        if (immeuble) m.insert("immeuble", *immeuble);
        set("biens_immobiliers/" + id, m);
    }
    // Without a payment date the field is left out, so the row cannot match a search by payment
    // date.
    void transaction(const QString& id, const QString& statut, qint64 montant, const QDateTime& prevue,
                     const std::optional<QDateTime>& paiement = std::nullopt) {
        Map m{{"reference", id}, {"statut", statut}, {"montant", montant}, {"boutique", shopCopy()},
              {"date_prevue", Timestamp::fromDateTime(prevue)}, {"locataire", Map{{"id", "a1"}, {"nom", "Bah"}}}};
        if (paiement) m.insert("date_paiement", Timestamp::fromDateTime(*paiement));
        set("transactions_immobilieres/" + id, m);
    }
    // The status is active even when the end date has passed, which is what the expiry sweep has
    // to find.
    void lease(const QString& id, const QDateTime& fin, const QString& bienId = QString()) {
        Map m{{"reference", "CTR-" + id}, {"statut", "Actif"}, {"boutique", shopCopy()}, {"date_fin", Timestamp::fromDateTime(fin)},
              {"date_creation", Timestamp::fromDateTime(world.clock.now())}};
        if (!bienId.isEmpty()) m.insert("bien", Map{{"id", bienId}, {"nom", bienId}});
        set("contrats_location/" + id, m);
    }
    // Each call gives a new client over the same local store: it sees the fixture's records, and
    // its switches affect just the states built on it.
    std::shared_ptr<DashTestClient> client() { return std::make_shared<DashTestClient>(world.local, world.clock); }
    ImmoSources through(const std::shared_ptr<DashTestClient>& c) {
        ImmoSources s = sources();
        s.db = docdb::Database(c);
        return s;
    }
    static void loadOf(ImmobilierDashboardState& state) { await(state.load()); }
    // Carries a type and nothing else, enough for the rules that look at the kind of an alert.
    static AlerteImmobiliere alerte(const QString& type) {
        AlerteImmobiliere a;
        a.type = type;
        return a;
    }
};

TEST_F(ImmobilierDashboardStateTest, TheSweepsRunBeforeTheFiguresSoYesterdaysDueDateAndAnEndedLeaseCount) {
    bien("m1", "Maison", "Occupé");
    bien("m2", "Maison", "Occupé");
    // Pending since yesterday: it counts as unpaid only if the sweep has made it late before the
    // figures are read.
    transaction("t1", "En Attente", 250000, at(2025, 3, 14));
    transaction("p1", "Payé", 400000, at(2025, 3, 1), at(2025, 3, 2, 9));
    transaction("p0", "Payé", 100000, at(2025, 1, 1), at(2025, 1, 3, 9));
    // Ended on the 10th but still active in the store, so m1 becomes vacant only through the
    // expiry sweep.
    lease("c1", at(2025, 3, 10), "m1");
    ImmobilierDashboardState state(sources(), shop());
    // The three sections wait from construction on, before any load has been asked for.
    EXPECT_TRUE(state.loadingStats() && state.loadingAlerts() && state.loadingChart());
    EXPECT_EQ(state.selectedYear(), 2025);
    int changes = 0;
    QObject::connect(&state, &ImmobilierDashboardState::changed, [&] { ++changes; });
    loadOf(state);
    EXPECT_FALSE(state.loadingStats() || state.loadingAlerts() || state.loadingChart());
    ASSERT_TRUE(state.stats());
    EXPECT_EQ(state.stats()->nombreImpayes, 1) << "the pending due date of yesterday is late";
    EXPECT_EQ(state.stats()->biensVacants, 1) << "the ended lease left its house vacant";
    // p1 alone was paid in March; p0 belongs to January and shows only in the year's income.
    EXPECT_EQ(state.stats()->revenusMois, 400000);
    EXPECT_EQ(field("contrats_location/c1", "statut"), docdb::Value("Expiré"));
    ASSERT_EQ(state.alerts().size(), 1u);
    EXPECT_EQ(state.alerts().front().type, "paiement_retard");
    EXPECT_EQ(state.revenus().value("01"), 100000);
    EXPECT_EQ(state.revenus().value("03"), 400000);
    EXPECT_EQ(changes, 2) << "the spinners, then the three sections together";
    // The current year, then the four before it.
    EXPECT_EQ(state.yearChoices(), (std::vector<int>{2025, 2024, 2023, 2022, 2021}));
}

TEST_F(ImmobilierDashboardStateTest, TheMenuCountsAlertsByKindAndBadgesStopAt99) {
    // The leases end in 3, 4 and 5 days and the payment is due in 2, so each of the four gives an
    // alert and none is late yet.
    for (int i = 0; i < 3; ++i) lease(QString::number(i), world.clock.now().addDays(3 + i));
    transaction("soon", "En Attente", 1000, world.clock.now().addDays(2));
    ImmobilierDashboardState state(sources(), shop());
    loadOf(state);
    // The badge is optional, so a tile without a badge can be told from one that would show zero.
    std::map<ImmoDashboardTarget, std::optional<int>> badges;
    for (const ImmoDashboardEntry& e : state.menuEntries()) badges[e.target] = e.badge;
    ASSERT_EQ(badges.size(), 6u) << "the owner sees every tile";
    EXPECT_EQ(badges[ImmoDashboardTarget::contrats], 3);
    EXPECT_EQ(badges[ImmoDashboardTarget::transactions], std::nullopt) << "no late payment";
    EXPECT_EQ(badges[ImmoDashboardTarget::alertes], 4) << "the leases and the payment due soon";
    EXPECT_EQ(badges[ImmoDashboardTarget::biens], std::nullopt);
    EXPECT_EQ(state.alertsBadge(), "4");
    EXPECT_EQ(state.previewAlerts().size(), 4u);
    // The edges of the rule: 0 gives no text, 99 is the last number written as it is, and 100
    // already becomes "99+".
    for (const auto& [n, text] : {std::pair{0, ""}, std::pair{1, "1"}, std::pair{30, "30"}, std::pair{99, "99"}, std::pair{100, "99+"},
                                  std::pair{250, "99+"}})
        EXPECT_EQ(ImmobilierDashboardState::badgeText(n), text) << n;
}

TEST_F(ImmobilierDashboardStateTest, EveryEntryFollowsItsRightAndTheAlertsAndCalendarNeedThePayments) {
    // Reduces a list of entries to its targets in order, so the comparisons check the sequence as
    // well as the presence.
    const auto targets = [](const std::vector<ImmoDashboardEntry>& list) {
        std::vector<ImmoDashboardTarget> out;
        for (const ImmoDashboardEntry& e : list) out.push_back(e.target);
        return out;
    };
    using T = ImmoDashboardTarget;
    signInWith({"consulterBiensImmobiliers", "consulterContrats"});
    ImmobilierDashboardState some(sources(), shop());
    // The menu, the navigation and the quick entries are built apart but must follow the same
    // rights.
    for (const auto& list : {some.menuEntries(), some.navEntries(), some.quickEntries()})
        EXPECT_EQ(targets(list), (std::vector<T>{T::biens, T::contrats}));
    EXPECT_FALSE(some.mayOpen(T::alertes));
    EXPECT_FALSE(some.mayOpen(T::calendrier));
    EXPECT_FALSE(some.canEditInvoiceSettings());

    signInWith({"consulterTransactionsImmobilieres", "genererDocumentsImmobiliers"});
    ImmobilierDashboardState payments(sources(), shop());
    // The right to consult payments opens three entries: the alerts and the calendar come with it.
    EXPECT_EQ(targets(payments.navEntries()), (std::vector<T>{T::transactions, T::alertes, T::calendrier}));
    EXPECT_TRUE(payments.canEditInvoiceSettings());
    // The state was made under the French locale, yet its entries come out in English: their texts
    // are made when the lists are asked for.
    AppTranslations::setLocale(AppTranslations::englishLocale);
    QStringList english;
    for (const ImmoDashboardEntry& e : payments.navEntries()) english << e.title;
    for (const ImmoDashboardEntry& e : payments.quickEntries()) english << e.subtitle;
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    EXPECT_EQ(english, (QStringList{"Payments", "Alerts", "Calendar", "Rents & receipts", "Arrears, due dates, leases", "This month's due dates"}));

    // A right outside the module opens none of its entries.
    signInWith({"ajouterModifierEmployes"});
    ImmobilierDashboardState none(sources(), shop());
    EXPECT_TRUE(none.menuEntries().empty());
    EXPECT_TRUE(none.navEntries().empty());
    EXPECT_TRUE(none.quickEntries().empty());

    // An alert leads by its kind, an unknown kind nowhere.
    EXPECT_EQ(ImmobilierDashboardState::targetOf(alerte("paiement_retard")), T::transactions);
    EXPECT_EQ(ImmobilierDashboardState::targetOf(alerte("paiement_proche")), T::transactions);
    EXPECT_EQ(ImmobilierDashboardState::targetOf(alerte("contrat_expiration")), T::contrats);
    EXPECT_EQ(ImmobilierDashboardState::targetOf(alerte("autre")), std::nullopt);
}

TEST_F(ImmobilierDashboardStateTest, AFailingSweepEndsTheLoadWithItsTextAndARefreshFillsEverything) {
    bien("m1", "Maison", "Occupé");
    transaction("t1", "En Attente", 250000, at(2025, 3, 14));
    const auto c = client();
    // Switched on before the load, so no figure has ever been read when the sweep fails.
    c->failSweep = true;
    ImmobilierDashboardState state(through(c), shop());
    QStringList failures;
    std::vector<std::exception_ptr> indexes;
    // The two outcomes have separate signals: a text for an ordinary failure, the errors
    // themselves for missing indexes.
    QObject::connect(&state, &ImmobilierDashboardState::loadFailed, [&](const QString& t) { failures << t; });
    QObject::connect(&state, &ImmobilierDashboardState::indexErrorsMet, [&](std::vector<std::exception_ptr> e) { indexes = e; });
    loadOf(state);
    // A failed load must still end all three waits, or the spinners would turn for ever.
    EXPECT_FALSE(state.loadingStats() || state.loadingAlerts() || state.loadingChart());
    EXPECT_FALSE(state.stats()) << "no figure before a first success";
    EXPECT_TRUE(state.alerts().empty());
    EXPECT_EQ(failures, QStringList{"Lecture des échéances refusée"});
    EXPECT_TRUE(indexes.empty());

    // A missing index goes to the dialog alone.
    c->sweepIndex = true;
    loadOf(state);
    // Still the one text of the first failure: the missing index was not also reported as a
    // message.
    EXPECT_EQ(failures.size(), 1);
    ASSERT_EQ(indexes.size(), 1u);
    EXPECT_TRUE(FirestoreIndexDebug::isIndexError(indexes.front()));

    // The same state recovers on the next load. sweepIndex may stay on, since it is read only when
    // the sweep is to fail.
    c->failSweep = false;
    loadOf(state);
    ASSERT_TRUE(state.stats());
    EXPECT_EQ(state.stats()->nombreImpayes, 1);
    EXPECT_EQ(state.alerts().size(), 1u);
}

TEST_F(ImmobilierDashboardStateTest, TheYearLastAskedWinsOverASlowerAnswerAndAFullLoadOfAnotherYear) {
    transaction("a", "Payé", 700, at(2024, 5, 1), at(2024, 5, 2, 9));
    transaction("b", "Payé", 300, at(2023, 7, 1), at(2023, 7, 2, 9));
    const auto c = client();
    ImmobilierDashboardState state(through(c), shop());
    // The first load ends while no year is slow, so the state rests on 2025 before the race
    // begins.
    loadOf(state);
    int changes = 0;
    QObject::connect(&state, &ImmobilierDashboardState::changed, [&] { ++changes; });
    state.chooseYear(2025);
    EXPECT_EQ(changes, 0) << "the year shown: nothing";
    EXPECT_FALSE(state.loadingChart());

    c->slowYear = 2024;
    // The task runs at once up to its first wait and is kept in a variable, so the test goes on
    // while the answer for 2024 is held.
    auto slow = state.loadChartYear(2024);
    EXPECT_EQ(state.selectedYear(), 2024) << "the heading shows the year at once";
    EXPECT_TRUE(state.loadingChart());
    // A full load reads the slow year too, and a faster choice comes after it.
    auto full = state.load();
    auto fast = state.loadChartYear(2023);
    // Waits without moving the clock: 2023 can answer while the two reads of 2024 stay held.
    waitOrFail([&] { return fast.isReady(); }, "the quick year");
    EXPECT_EQ(state.selectedYear(), 2023);
    EXPECT_FALSE(state.loadingChart());
    EXPECT_EQ(state.revenus().value("07"), 300);
    // Now the clock moves on, and both held answers for 2024 arrive after the state has settled on
    // 2023.
    waitOrFail(world.clock, 200, [&] { return slow.isReady() && full.isReady(); }, "the slow year's answers");
    EXPECT_EQ(state.selectedYear(), 2023);
    EXPECT_EQ(state.revenus().value("07"), 300) << "2024's answers came too late";
    // 2024 has 700 in May, so a zero here shows that its figures did not slip in.
    EXPECT_EQ(state.revenus().value("05"), 0);
    EXPECT_FALSE(state.loadingChart());
}

TEST_F(ImmobilierDashboardStateTest, AStateGoneDuringItsLoadChangesNothingMore) {
    transaction("t1", "En Attente", 250000, at(2025, 3, 14));
    const auto c = client();
    // The income of 2025, the year shown first, is held, which keeps the load unfinished when the
    // state is deleted.
    c->slowYear = 2025;
    auto* state = new ImmobilierDashboardState(through(c), shop());
    int emitted = 0;
    QObject::connect(state, &ImmobilierDashboardState::changed, [&] { ++emitted; });
    auto loading = state->load();
    // The one change is the start of the load, with its spinners.
    EXPECT_EQ(emitted, 1);
    delete state;
    // The task must come to its end although its state is gone, without reading its members or
    // signalling again.
    waitOrFail(world.clock, 200, [&] { return loading.isReady(); }, "the abandoned load");
    EXPECT_EQ(emitted, 1);
}

TEST_F(ImmobilierDashboardStateTest, ABuildingCardWritesItsOccupancyAndPicksItsGreen) {
    struct Case {
        qint64 units, occupied;
        const char* full;
        const char* compact;
        const char* percent;
        bool good;
    };
    // The cases mark the edges: no unit gives 0 % and no division by zero, 1 of 8 is 12.5 and
    // rounds up to 13, and the good colour is refused at 75 % and given at 80 %.
    for (const Case& k : {Case{0, 0, "0 / 0 appartements occupés", "0/0 · 0 %", "0 % occupés", false},
                          Case{4, 3, "3 / 4 appartements occupés", "3/4 · 75 %", "75 % occupés", false},
                          Case{5, 4, "4 / 5 appartements occupés", "4/5 · 80 %", "80 % occupés", true},
                          Case{8, 1, "1 / 8 appartements occupés", "1/8 · 13 %", "13 % occupés", false},
                          Case{2, 2, "2 / 2 appartements occupés", "2/2 · 100 %", "100 % occupés", true}}) {
        const ImmoImmeubleApercu a{BienImmobilier{}, ImmeubleOccupancy{"i", k.units, k.occupied, 0}};
        EXPECT_EQ(a.text(false), QString::fromUtf8(k.full));
        EXPECT_EQ(a.text(true), QString::fromUtf8(k.compact));
        EXPECT_EQ(a.percentText(), QString::fromUtf8(k.percent));
        EXPECT_EQ(a.goodRate(), k.good) << k.full;
    }
}

TEST_F(ImmobilierDashboardStateTest, TheStripFollowsTheSixNewestBuildingsWithTheirUnits) {
    // One building a day from 1 to 7 January, so the order by creation is certain and imm1 is the
    // one left out of six.
    for (int i = 1; i <= 7; ++i) bien("imm" + QString::number(i), "Immeuble", "Vacant", std::nullopt, at(2025, 1, i));
    const Map newest{{"id", "imm7"}, {"nom", "imm7"}};
    bien("u1", "Appartement", "Occupé", newest);
    bien("u2", "Appartement", "Vacant", newest);
    // Every delivery is kept, and the last one is the current strip.
    std::vector<std::vector<ImmoImmeubleApercu>> seen;
    // The combined source keeps its two listenings: it lives as long as its listener.
    const ImmoLiveSource<std::vector<ImmoImmeubleApercu>> feed = ImmobilierDashboardState::watchImmeubles(world.db(), shop(), world.clock);
    std::vector<std::exception_ptr> errors;
    ImmoSubscription sub = feed.listen([&](const std::vector<ImmoImmeubleApercu>& v) { seen.push_back(v); },
                                       [&](const std::exception_ptr& e) { errors.push_back(e); });
    // An error ends the wait too, so a failed listening is reported with its own text instead of a
    // timeout.
    waitOrFail([&] { return !seen.empty() || !errors.empty(); }, "the buildings and their units");
    ASSERT_TRUE(errors.empty()) << FirestoreIndexDebug::errorMessage(errors.front()).toStdString();
    // Refers into the last element of seen, so it is good only until another delivery is added.
    // All reads through it come before the later write.
    const std::vector<ImmoImmeubleApercu>& shown = seen.back();
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown.front().immeuble.id, "imm7");
    EXPECT_EQ(shown.back().immeuble.id, "imm2") << "the oldest is left to the list";
    EXPECT_EQ(shown.front().occupancy.unitCount, 2);
    EXPECT_EQ(shown.front().occupancy.occupiedCount, 1);
    // A building without units keeps its place, with a count of zero.
    EXPECT_EQ(shown.at(1).occupancy.unitCount, 0);
    // A unit let later shows without a reload.
    bien("u2", "Appartement", "Occupé", newest);
    // Takes the last delivery afresh at each try, since the new one is appended to seen.
    waitOrFail([&] { return seen.back().front().occupancy.occupiedCount == 2; }, "the unit let");
}

// Shares the dashboard's records and failing client under a suite name of its own.
class ImmoAlertesStateTest : public ImmobilierDashboardStateTest {};

TEST_F(ImmoAlertesStateTest, YesterdaysDueDateIsLateOnOpeningAndOnlyLatePaymentsMayBeRemindedByRight) {
    // Overdue by a day but still pending, so it heads the alerts as late only if the page sweeps
    // before it reads.
    transaction("t1", "En Attente", 250000, at(2025, 3, 14));
    transaction("soon", "En Attente", 1000, world.clock.now().addDays(2));
    ImmoAlertesState state(sources(), &world.sessionServices(), TestWorld::kv(), shop());
    EXPECT_TRUE(state.loading());
    await(state.load());
    EXPECT_FALSE(state.loading());
    ASSERT_EQ(state.alerts().size(), 2u);
    EXPECT_EQ(state.alerts().at(0).type, "paiement_retard");
    EXPECT_EQ(state.alerts().at(1).type, "paiement_proche");
    // The kind of the alert decides even for a user who holds the rights: a payment due soon or an
    // ending lease gets no reminder.
    EXPECT_TRUE(state.canRemind(state.alerts().at(0)));
    EXPECT_FALSE(state.canRemind(state.alerts().at(1)));
    EXPECT_FALSE(state.canRemind(alerte("contrat_expiration")));
    // The shop sends no SMS ("auto_sms" off): the reminder says it did not go out.
    EXPECT_EQ(await(state.relancer(state.alerts().at(0))), ImmoAlertesState::notSent);

    // Without the session's services there is nothing to send with, so even a late payment offers
    // no reminder.
    ImmoAlertesState noSms(sources(), nullptr, TestWorld::kv(), shop());
    EXPECT_FALSE(noSms.canRemind(alerte("paiement_retard")));

    signInWith({"consulterTransactionsImmobilieres"});
    ImmoAlertesState reader(sources(), &world.sessionServices(), TestWorld::kv(), shop());
    // Consulting payments is enough to read the alerts, so the list is filled and the refusal
    // below concerns the reminder alone.
    await(reader.load());
    ASSERT_FALSE(reader.alerts().empty());
    EXPECT_FALSE(reader.canRemind(reader.alerts().front())) << "recording payments is the reminder's right";
    // Asked in spite of canRemind(): the sending checks for itself and reports that nothing went
    // out.
    EXPECT_EQ(await(reader.relancer(reader.alerts().front())), ImmoAlertesState::notSent);

    signInWith({"consulterBiensImmobiliers"});
    ImmoAlertesState denied(sources(), &world.sessionServices(), TestWorld::kv(), shop());
    EXPECT_FALSE(denied.allowed());
    // The load ends normally for a user without the right, and simply leaves the list empty.
    await(denied.load());
    EXPECT_TRUE(denied.alerts().empty());
}

TEST_F(ImmoAlertesStateTest, AFailingSweepStillShowsTheAlertsAndSaysWhy) {
    // Already late in the store, so its alert does not depend on the sweep that fails.
    transaction("r1", "En Retard", 250000, at(2025, 3, 1));
    const auto c = client();
    c->failSweep = true;
    ImmoAlertesState state(through(c), nullptr, TestWorld::kv(), shop());
    QStringList said;
    QObject::connect(&state, &ImmoAlertesState::sweepFailed, [&](const QString& t) { said << t; });
    await(state.load());
    EXPECT_FALSE(state.loading());
    // Unlike the dashboard, which shows no figure after a failed sweep, this page goes on to read
    // its alerts.
    ASSERT_EQ(state.alerts().size(), 1u);
    EXPECT_EQ(said, QStringList{"Lecture des échéances refusée"});
}

TEST_F(ImmoAlertesStateTest, TheTableChoiceIsKeptOnTheDeviceAndThePrioritiesRead) {
    ImmoAlertesState state(sources(), nullptr, TestWorld::kv(), shop());
    // Nothing is stored yet, so the page opens with cards.
    EXPECT_FALSE(state.tableMode());
    state.setTableMode(true);
    EXPECT_TRUE(ViewModeStore::isTable(TestWorld::kv(), LocalKeys::viewTypeImmoAlertes));
    // A second state, sharing nothing with the first but the device's store, must open on the
    // table.
    ImmoAlertesState again(sources(), nullptr, TestWorld::kv(), shop());
    EXPECT_TRUE(again.tableMode());
    EXPECT_EQ(ImmoAlertesState::priorityLabel("high"), "Haute");
    EXPECT_EQ(ImmoAlertesState::priorityLabel("medium"), "Moyenne");
    // The lowest priority is worded as a piece of information, not as a low rank.
    EXPECT_EQ(ImmoAlertesState::priorityLabel("low"), "Info");
}

}  // namespace
