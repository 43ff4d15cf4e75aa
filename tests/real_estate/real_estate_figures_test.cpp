// The dashboard's figures and the alerts, computed from the stored documents: counts and sums,
// the month's bounds, the errors of a missing index handed back with the result, the occupancy
// of buildings followed live, and the to-do list most urgent first.
#include "real_estate_fixture.h"

#include "foundation/firestore_index_debug.h"

#include "real_estate/contrat_location.h"
#include "real_estate/immo_calendrier_state.h"
#include "real_estate/immobilier_notification_service.h"
#include "real_estate/immobilier_relance_service.h"
#include "real_estate/immobilier_occupancy_service.h"
#include "real_estate/immobilier_stats_service.h"
#include "support/faulty_client.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using docdb::Timestamp;

// The application's client, but a query on "date_paiement" fails as one lacking its index.
class RefDatePaiementIndexless : public docdb::FaultyClient {
public:
    using FaultyClient::FaultyClient;
    // As this is a coroutine, the throw is stored in the returned task and surfaces where the
    // caller awaits it, not at the call itself.
    QCoro::Task<docdb::QuerySnapshot> getQuery(docdb::QuerySpec query, docdb::Source source) override {
        // One matching filter is enough to fail the query; one that never names the field passes
        // through, which lets a test break a single section and keep the others working.
        for (const docdb::Filter& f : query.filters)
            if (f.field == QLatin1String("date_paiement"))
                throw docdb::Error("failed-precondition", "The query requires an index. You can create it here: https://x/create_composite=abc");
        // The filters have to be examined before this point, because the query is moved away here
        // and is no longer usable afterwards.
        auto inner = FaultyClient::getQuery(std::move(query), source);
        co_return co_await inner;
    }
    // The figures are counted and summed by the engine: the same query fails there too.
    QCoro::Task<docdb::AggregateSnapshot> aggregate(docdb::QuerySpec query, std::vector<docdb::AggregateField> fields) override {
        for (const docdb::Filter& f : query.filters)
            if (f.field == QLatin1String("date_paiement"))
                throw docdb::Error("failed-precondition", "The query requires an index. You can create it here: https://x/create_composite=abc");
        auto inner = FaultyClient::aggregate(std::move(query), std::move(fields));
        co_return co_await inner;
    }
};

// Each test stores raw documents through the helpers, then has a service compute from them. The
// helpers write the stored field names and French status texts directly, so a test does not depend
// on the records' own toJson.
class RealEstateFiguresTest : public RealEstateFixture {
protected:
    // Mid-March at 10:00 is the reference for "this month", "late" and "in n days" below; a test
    // that needs another date moves the clock before it asks for figures.
    RealEstateFiguresTest() { world.clock.setNow(QDateTime(QDate(2025, 3, 15), QTime(10, 0))); }

    static Map shopCopy() { return Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}}; }
    // The id doubles as the name. Without a building the key is left out altogether rather than
    // stored as null, and a rent that is not given is stored as 0.
    void bien(const QString& id, const QString& type, const QString& statut, const std::optional<Map>& immeuble = std::nullopt,
              docdb::Value loyer = qint64(0)) {
        Map m{{"nom", id}, {"type", type}, {"statut", statut}, {"boutique", shopCopy()}, {"loyer_base", loyer},
              {"date_creation", Timestamp::fromDateTime(world.clock.now())}};
        if (immeuble) m.insert("immeuble", *immeuble);
        set("biens_immobiliers/" + id, m);
    }
    // A payment date is written when one is passed, so a transaction without it has no
    // date_paiement field and cannot match a query that ranges over that field.
    void transaction(const QString& id, const QString& statut, qint64 montant, const QDateTime& prevue,
                     const std::optional<QDateTime>& paiement = std::nullopt, const Map& locataire = Map{{"id", "a1"}, {"nom", "Bah"}}) {
        Map m{{"reference", id}, {"statut", statut}, {"montant", montant}, {"boutique", shopCopy()},
              {"date_prevue", Timestamp::fromDateTime(prevue)}, {"locataire", locataire}};
        if (paiement) m.insert("date_paiement", Timestamp::fromDateTime(*paiement));
        set("transactions_immobilieres/" + id, m);
    }
    // No rent, deposit or start date is stored, so these leases serve the expiry alerts and not
    // the amounts owed.
    void lease(const QString& id, const QDateTime& fin, const QString& statut = QStringLiteral("Actif")) {
        set("contrats_location/" + id, Map{{"reference", "CTR-" + id}, {"statut", statut}, {"boutique", shopCopy()},
                                           {"date_fin", Timestamp::fromDateTime(fin)},
                                           {"date_creation", Timestamp::fromDateTime(world.clock.now())}});
    }
    // A new service is built on each call, so a test can change documents or the clock and ask
    // again.
    ImmobilierDashboardStats stats() { return await(ImmobilierStatsService(sources()).calculateStats(shop())); }
    ImmobilierAlertes alerts() { return await(ImmobilierNotificationService(sources()).getAlerts(shop())); }
    QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi, s)); }
};

// Five documents are stored but four count: the building imm1 is left out, while its three units
// and the house stay in. Two of the four are occupied, so the rate is 2 / 4 * 100 = 50.
TEST_F(RealEstateFiguresTest, OccupancyCountsUnitsAndPremisesButNotBuildings) {
    // With nothing stored the rate must come out as 0.0, not as the NaN that dividing zero by zero
    // would give.
    ImmobilierDashboardStats none = stats();
    EXPECT_EQ(none.totalBiens, 0);
    EXPECT_EQ(none.tauxOccupation, 0.0);
    EXPECT_TRUE(none.indexErrors.empty());

    const Map tour{{"id", "imm1"}, {"nom", "Tour"}};
    bien("imm1", "Immeuble", "Vacant");
    bien("u1", "Appartement", "Occupé", tour);
    bien("u2", "Appartement", "En Maintenance", tour);
    bien("u3", "Appartement", "Vacant", tour);
    bien("m1", "Maison", "Occupé");
    const ImmobilierDashboardStats s = stats();
    EXPECT_EQ(s.totalBiens, 4);
    EXPECT_EQ(s.biensOccupes, 2);
    // The unit under maintenance counts as vacant together with u3: vacant is whatever is not
    // occupied.
    EXPECT_EQ(s.biensVacants, 2);
    EXPECT_DOUBLE_EQ(s.tauxOccupation, 50.0);
    // The rate is exported as a percentage held in a double, so 50.0 and not 0.5.
    EXPECT_EQ(s.toJson().value("taux_occupation"), docdb::Value(50.0));
}

TEST_F(RealEstateFiguresTest, TheMonthsIncomeRunsFromTheFirstAtMidnightToTheLastSecondOfItsLastDay) {
    // An ordinary month, February of a leap year and December, whose following month falls in
    // another year.
    for (const auto& [now, first, last, next] :
         {std::tuple{at(2025, 3, 15, 10), at(2025, 3, 1), at(2025, 3, 31, 23, 59, 59), at(2025, 4, 1)},
          std::tuple{at(2024, 2, 10, 8), at(2024, 2, 1), at(2024, 2, 29, 23, 59, 59), at(2024, 3, 1)},
          std::tuple{at(2025, 12, 31, 22), at(2025, 12, 1), at(2025, 12, 31, 23, 59, 59), at(2026, 1, 1)}}) {
        // The ids are the same on every turn, so each month's documents replace those of the month
        // before and nothing adds up across turns.
        world.clock.setNow(now);
        // Each amount fills its own decimal place, so a wrong total tells which document slipped
        // in: 3120 would mean that the next month's first instant was counted.
        transaction("first", "Payé", 100, first, first);
        transaction("last", "Payé", 20, last, last);
        transaction("next", "Payé", 3000, next, next);
        transaction("before", "Payé", 40000, first.addSecs(-1), first.addSecs(-1));
        // This one has a payment date inside the month, so its status alone keeps it out of the
        // sum.
        transaction("pending", "En Attente", 500000, first, first);
        EXPECT_EQ(stats().revenusMois, 120) << now.toString().toStdString();
    }
    // The time of day is dropped from the input, and the end is the last second of the month,
    // meant to be compared inclusively.
    EXPECT_EQ(ImmobilierStatsService::monthBounds(at(2025, 2, 3, 4)), std::pair(at(2025, 2, 1), at(2025, 2, 28, 23, 59, 59)));
}

TEST_F(RealEstateFiguresTest, LatePaymentsAreTheLateOnesAlone) {
    transaction("r1", "En Retard", 150000, at(2025, 1, 5));
    transaction("r2", "En Retard", 50000, at(2025, 2, 5));
    transaction("w1", "En Attente", 70000, at(2025, 2, 5));  // not swept yet: not counted
    // The stored status decides, not the due date: w1 fell due on 5 February, before the clock's
    // 15 March, and is still left out, giving 150000 + 50000 = 200000.
    const ImmobilierDashboardStats s = stats();
    EXPECT_EQ(s.nombreImpayes, 2);
    EXPECT_EQ(s.montantImpayes, 200000);
}

// March sums its two payments, 300 + 5 = 305, the second made in the month's last second. The 99
// paid in November 2024 must not reach the November of 2025.
TEST_F(RealEstateFiguresTest, TheYearsIncomeFillsItsMonthsInCalendarOrder) {
    transaction("mar", "Payé", 300, at(2025, 3, 1), at(2025, 3, 10, 9));
    transaction("mar2", "Payé", 5, at(2025, 3, 1), at(2025, 3, 31, 23, 59, 59));
    transaction("nov", "Payé", 1100, at(2025, 11, 1), at(2025, 11, 2));
    transaction("other-year", "Payé", 99, at(2024, 11, 1), at(2024, 11, 2));
    // The year comes from the argument, not from the clock: November counts although the clock
    // stands in March.
    const ImmobilierRevenusMensuels r = await(ImmobilierStatsService(sources()).getRevenusParMois(2025, shop()));
    QStringList keys;
    // Months without income are present with 0, so a reader gets twelve entries whatever was paid.
    // The keys are padded to two digits, since as text "10" would otherwise sort before "2".
    for (auto it = r.parMois.begin(); it != r.parMois.end(); ++it) {
        keys << it.key();
        const qint64 expected = it.key() == "03" ? 305 : it.key() == "11" ? 1100 : 0;
        EXPECT_EQ(it.value(), expected) << it.key().toStdString();
    }
    EXPECT_EQ(keys, QStringList({"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"}));
}

// Just the queries on the payment date fail here, so the income is lost while the property count
// and the late payments are still computed. The 700 paid in March would show as income if the
// failure were not simulated.
TEST_F(RealEstateFiguresTest, AMissingIndexLeavesItsSectionAtZeroAndComesBackWithTheResult) {
    bien("m1", "Maison", "Occupé");
    transaction("r1", "En Retard", 150000, at(2025, 1, 5));
    transaction("p1", "Payé", 700, at(2025, 3, 2), at(2025, 3, 2));
    std::vector<QString> lines;
    // The sink keeps a reference to the local lines, so it is reset below before that vector goes
    // out of scope.
    FirestoreIndexDebug::setConsoleSink([&lines](const QString& l) { lines.push_back(l); });
    ImmoSources indexless = sources();
    // The failing client works on the same local store, so it sees the documents written above.
    indexless.db = docdb::Database(std::make_shared<RefDatePaiementIndexless>(world.local, world.clock));
    const ImmobilierDashboardStats s = await(ImmobilierStatsService(indexless).calculateStats(shop()));
    const ImmobilierRevenusMensuels year = await(ImmobilierStatsService(indexless).getRevenusParMois(2025, shop()));
    FirestoreIndexDebug::setConsoleSink({});
    EXPECT_EQ(s.revenusMois, 0);
    EXPECT_EQ(s.totalBiens, 1);
    EXPECT_EQ(s.nombreImpayes, 1);
    ASSERT_EQ(s.indexErrors.size(), 1u);
    // The error is returned as data with its original text, which must still be recognisable as a
    // missing index.
    EXPECT_TRUE(FirestoreIndexDebug::isIndexError(s.indexErrors.front()));
    EXPECT_EQ(year.indexErrors.size(), 1u);
    // The yearly figure behaves alike: its months stay filled with zeros and the error travels
    // beside them.
    EXPECT_EQ(year.parMois.value("03"), 0);
    bool labelled = false;
    // The console line names the section whose query failed, so that the index can be traced to a
    // figure.
    for (const QString& l : lines) labelled = labelled || l.contains("Stats.RevenusMois");
    EXPECT_TRUE(labelled);
}

// Units are grouped by the id of their building. The odd rents of 9 are markers: a house taken for
// a unit of imm1 would turn 500000 into 500009 and four units into five, and a unit without a
// usable building id would add an entry of its own.
TEST_F(RealEstateFiguresTest, BuildingsOccupancyComesFromTheirUnitsLive) {
    const Map tour{{"id", "imm1"}, {"nom", "Tour"}};
    const Map bloc{{"id", "imm2"}};
    bien("u1", "Appartement", "Occupé", tour, qint64(500000));
    bien("u2", "Appartement", "Vacant", tour, qint64(300000));
    bien("u3", "Appartement", "En Maintenance", tour);
    bien("u4", "Appartement", "Vacant", tour);
    bien("loose", "Appartement", "Occupé", std::nullopt, qint64(9));
    bien("blank", "Appartement", "Occupé", Map{{"id", ""}}, qint64(9));
    bien("b1", "Appartement", "Occupé", bloc);  // no rent: counts 0
    bien("house", "Maison", "Occupé", tour, qint64(9));  // not a unit

    ImmobilierOccupancyService service(world.db());
    std::vector<ImmeubleOccupancyMap> seen;
    std::vector<std::exception_ptr> errors;
    ImmoSubscription sub = service.watchByImmeuble(shop()).listen([&](const ImmeubleOccupancyMap& m) { seen.push_back(m); },
                                                                   [&](const std::exception_ptr& e) { errors.push_back(e); });
    // Results arrive through the event loop, so the test pumps until the first one is in; reading
    // seen.back() before that would be undefined.
    pumpUntil([&] { return !seen.empty(); });
    ImmeubleOccupancyMap first = seen.back();
    // The comparison depends on order, while the order in which the live query delivers buildings
    // is not what is tested, so the copy is sorted by id first.
    std::sort(first.begin(), first.end(), [](const auto& a, const auto& b) { return a.immeubleId < b.immeubleId; });
    // For imm1 four units count but one is occupied, and the rent is that of occupied units alone:
    // the 300000 of the vacant u2 is not added.
    EXPECT_EQ(first, (ImmeubleOccupancyMap{{"imm1", 4, 1, 500000}, {"imm2", 1, 1, 0}}));

    // Rewriting u4 as occupied must produce a new map without listening again.
    bien("u4", "Appartement", "Occupé", tour, qint64(250000));
    pumpUntil([&] {
        // The wait looks at the latest map for the expected state instead of counting emissions,
        // as their number is not fixed.
        for (const ImmeubleOccupancy& o : seen.back())
            if (o.immeubleId == "imm1" && o.occupiedCount == 2) return true;
        return false;
    });
    // A rent that is no whole number reaches the listener as an error.
    bien("u5", "Appartement", "Occupé", tour, 12.5);
    pumpUntil([&] { return !errors.empty(); });
    // Both callbacks hold local vectors by reference, so listening ends while those still exist.
    sub.cancel();
}

// No sorting here: z comes first because document a names it, and document d later adds to that
// same entry, giving two units with one occupied. Document c has a building name but no id and is
// skipped. A missing rent adds 0.
TEST_F(RealEstateFiguresTest, UnitsAreAggregatedInTheOrderTheirBuildingsFirstAppear) {
    const auto doc = [](const QString& id, const Map& data) { return docdb::DocumentSnapshot("biens_immobiliers/" + id, data, {}); };
    const ImmeubleOccupancyMap m = ImmobilierOccupancyService::aggregateFromDocs(
        {doc("a", Map{{"immeuble", Map{{"id", "z"}}}, {"statut", "Vacant"}}),
         doc("b", Map{{"immeuble", Map{{"id", "a"}}}, {"statut", "Occupé"}, {"loyer_base", 10}}),
         doc("c", Map{{"immeuble", Map{{"nom", "sans id"}}}, {"statut", "Occupé"}}),
         doc("d", Map{{"immeuble", Map{{"id", "z"}}}, {"statut", "Occupé"}})});
    EXPECT_EQ(m, (ImmeubleOccupancyMap{{"z", 2, 1, 0}, {"a", 1, 1, 10}}));
}

// Drives the combination by hand: the two sources are fakes whose callbacks the test keeps, so it
// decides when each value, error or cancellation happens.
TEST_F(RealEstateFiguresTest, Combine2WaitsForBothThenEmitsOncePerValueAndStopsWithItsLastListener) {
    // Holds the callbacks that the combination hands to one source, and records whether its
    // subscription was cancelled.
    struct Fed {
        ImmoLiveSource<int>::OnValue value;
        ImmoLiveSource<int>::OnError error;
        bool cancelled = false;
    };
    const auto source = [](Fed& fed) {
        // The subscriber captures fed by reference, so each Fed has to outlive the source made
        // from it; a and b are therefore declared before the combination.
        return ImmoLiveSource<int>([&fed](ImmoLiveSource<int>::OnValue v, ImmoLiveSource<int>::OnError e) {
            fed.value = std::move(v);
            fed.error = std::move(e);
            return ImmoSubscription([&fed] { fed.cancelled = true; });
        });
    };
    Fed a, b;
    const ImmoLiveSource<QString> both = ImmobilierOccupancyService::combine2<QString, int, int>(
        [](const int& x, const int& y) { return QString::number(x) + "/" + QString::number(y); }, source(a), source(b));
    // Subscribed at once, before anyone listens.
    ASSERT_TRUE(a.value && b.value);
    std::vector<QString> out;
    int failures = 0;
    ImmoSubscription first = both.listen([&](const QString& v) { out.push_back(v); }, [&](const std::exception_ptr&) { ++failures; });
    // A second listener without an error callback, there to show that the sources stay subscribed
    // while anyone still listens.
    ImmoSubscription second = both.listen([](const QString&) {});
    // Nothing comes out while b has no value. The 1 is overwritten by the 2, so the first pair is
    // 2/10 and 1/10 never appears.
    a.value(1);
    a.value(2);
    EXPECT_TRUE(out.empty());
    b.value(10);
    EXPECT_EQ(out, (std::vector<QString>{"2/10"}));
    // From now on each new value is paired with the latest of the other side: 11 gives 2/11, then
    // 3 gives 3/11.
    b.value(11);
    a.value(3);
    EXPECT_EQ(out, (std::vector<QString>{"2/10", "2/11", "3/11"}));
    // An error in one source is passed on to the listener once.
    a.error(std::make_exception_ptr(std::runtime_error("boom")));
    EXPECT_EQ(failures, 1);
    first.cancel();
    // Cancelling one of two listeners must leave the sources running; the last one to go cancels
    // both.
    EXPECT_FALSE(a.cancelled);
    second.cancel();
    EXPECT_TRUE(a.cancelled && b.cancelled);
}

TEST_F(RealEstateFiguresTest, AlertsComeMostUrgentFirstAndTenAtMostPerKind) {
    const QDateTime now = world.clock.now();
    // late00 fell due 40 days ago and late11 29 days ago. The limit keeps the ten newest, so
    // late00 and late01 drop out.
    for (int i = 0; i < 12; ++i) transaction(QStringLiteral("late%1").arg(i, 2, 10, QLatin1Char('0')), "En Retard", 1000, now.addDays(-40 + i));
    ImmobilierAlertes a = alerts();
    ASSERT_EQ(a.alertes.size(), 10u);
    // The ten newest due dates, sorted oldest first.
    EXPECT_EQ(a.alertes.front().id, "late02");
    EXPECT_EQ(a.alertes.back().id, "late11");
    EXPECT_EQ(a.alertes.front().message, "Loyer de Bah en retard");
    // The keys are compared in the order they were inserted, which is not alphabetical.
    EXPECT_EQ(a.alertes.front().toJson().keys(), QStringList({"type", "priority", "title", "message", "date", "data", "id"}));
}

// Priority is compared before the date: c3 ends in three days and still precedes a payment due
// tomorrow. Within one priority the earlier date comes first, as with anon, c3 and c7.
TEST_F(RealEstateFiguresTest, ALeaseEndingWithinAWeekOutranksAPaymentDueTomorrow) {
    const QDateTime now = world.clock.now();
    transaction("soon", "En Attente", 1000, now.addDays(1));
    // Eight days ahead is beyond the window for coming payments, so no alert is expected.
    transaction("far", "En Attente", 1000, now.addDays(8));
    lease("c3", now.addDays(3));
    // The extra minute shows that days are counted whole: seven days and a minute still count as 7
    // and rank high, while c8 counts as 8 and ranks medium.
    lease("c7", now.addDays(7).addSecs(60));
    lease("c8", now.addDays(8).addSecs(60));
    // Thirty-one days ahead is too far for a lease alert, and the terminated lease below gives
    // none although its date is near.
    lease("c31", now.addDays(31));
    lease("ended", now.addDays(3), "Résilié");
    // The tenant copy has an id but no name, so the message falls back to N/A.
    transaction("anon", "En Retard", 1000, now.addDays(-2), std::nullopt, Map{{"id", "a9"}});
    const ImmobilierAlertes a = alerts();
    QStringList got;
    for (const AlerteImmobiliere& x : a.alertes) got << x.id + ":" + x.priority;
    EXPECT_EQ(got, QStringList({"anon:high", "c3:high", "c7:high", "soon:medium", "c8:medium"}));
    EXPECT_EQ(a.alertes[0].message, "Loyer de N/A en retard");
    EXPECT_EQ(a.alertes[1].message, "Le contrat CTR-c3 expire dans 3 jours");
    EXPECT_EQ(a.alertes[1].title, "Contrat à renouveler");
    EXPECT_EQ(a.alertes[3].message, "Échéance le 16/03/2025");
    EXPECT_EQ(a.alertes[3].title, "Paiement à venir");
    EXPECT_TRUE(a.indexErrors.empty());
}

}  // namespace

namespace {

// A lease from 01/10/2026 at 2 600 000 a month with a deposit of 5 000 000, only October paid,
// seen on 25/12/2026: what its schedule says is owed shows on the dashboard, in the alerts (with
// what a reminder needs) and on the calendar, though no transaction was written for it.
class RealEstateScheduleOwedTest : public RealEstateFiguresTest {
protected:
    // The base constructor has already set the clock to March 2025, so it is moved here, before
    // the lease takes its creation date from it.
    RealEstateScheduleOwedTest() {
        world.clock.setNow(QDateTime(QDate(2026, 12, 25), QTime(10, 0)));
        ContratLocation c;
        c.reference = "CTR202600001";
        c.dateDebut = QDateTime(QDate(2026, 10, 1), QTime(0, 0));
        c.dateFin = QDateTime(QDate(2027, 9, 30), QTime(0, 0));
        c.duree = 12;
        c.loyerMensuel = 2600000;
        c.caution = 5000000;
        c.boutique = shopCopy();
        c.bien = Map{{"id", "P1"}, {"nom", "Villa Sow"}};
        c.locataire = Map{{"id", "A1"}, {"nom", "Bah"}};
        c.dateCreation = world.clock.now();
        set("contrats_location/C1", c.toJson());
        // The payment names its lease by id and its instalment by number, 1 being October, the
        // first month of the lease. No other transaction is stored.
        Map paid{{"reference", "TRX1"}, {"statut", "Payé"}, {"type", "Loyer"}, {"montant", qint64(2600000)},
                 {"boutique", shopCopy()}, {"contrat", Map{{"id", "C1"}}}, {"numero_echeance", qint64(1)},
                 {"date_prevue", Timestamp::fromDateTime(c.dateDebut)}, {"date_paiement", Timestamp::fromDateTime(c.dateDebut)},
                 {"locataire", c.locataire}};
        set("transactions_immobilieres/T1", paid);
    }
};

// The same debt is read three ways: two rents of 2600000 and the deposit of 5000000, 10200000 in
// all. The dashboard counts three items, whereas the alerts fold them into one entry for the
// lease.
TEST_F(RealEstateScheduleOwedTest, TheDashboardAlertsAndCalendarShowWhatIsOwed) {
    const ImmobilierDashboardStats s = stats();
    EXPECT_EQ(s.nombreImpayes, 3) << "November, December and the deposit";
    EXPECT_EQ(s.montantImpayes, 2 * 2600000 + 5000000);
    EXPECT_TRUE(s.indexErrors.empty());

    const ImmobilierAlertes a = alerts();
    std::vector<AlerteImmobiliere> late;
    for (const AlerteImmobiliere& x : a.alertes)
        if (x.type == "paiement_retard") late.push_back(x);
    ASSERT_EQ(late.size(), 1u) << "one alert for the lease";
    EXPECT_EQ(late[0].message, "Loyer de Bah en retard");
    EXPECT_EQ(late[0].data.value("montant").toInt(), 2 * 2600000 + 5000000);
    EXPECT_EQ(late[0].data.value("locataire").toMap().value("id").toString(), "A1");
    // The alert's data goes to the reminder unchanged, so it has to carry the total; the message
    // writes it without digit grouping.
    EXPECT_TRUE(ImmobilierRelanceService::message(late[0].data, Map{{"nom", "Bah"}}, shop()).contains("10200000"));

    ImmoCalendrierState calendar(sources(), shop());
    // The calendar opens on the clock's month, December, and each step is relative to the month
    // shown. The load is awaited because transactions() is read right after it.
    await(calendar.changeMonth(-1));
    ASSERT_EQ(calendar.transactions().size(), 1u) << "November's rent";
    EXPECT_EQ(calendar.transactions()[0].datePrevue.date(), QDate(2026, 11, 1));
    // The late status comes from the schedule, since no document exists for November.
    EXPECT_EQ(calendar.transactions()[0].statut, StatutTransaction::enRetard);
    await(calendar.changeMonth(-1));
    // The deposit appears in October, the month in which the lease starts, next to the stored
    // payment.
    EXPECT_EQ(calendar.transactions().size(), 2u) << "October's rent paid and the deposit";
}

}  // namespace
