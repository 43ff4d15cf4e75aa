// The due-date calendar's state: a month's cells and bounds, the colour and count of a day, the
// months across years, a failed month and its retry, and the last month asked winning.
#include "real_estate_fixture.h"

#include "real_estate/immo_calendrier_state.h"
#include "support/faulty_client.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using Tone = ImmoCalendrierState::DayTone;

// Stores due dates around a month's edges and checks what the calendar state reads, groups and
// colours. A state opens on the clock's month and shows nothing until load has finished;
// changeMonth moves the month and reads again. The last two tests put a faulty client over the
// same local data, to make a read fail or answer late.
class ImmoCalendrierStateTest : public RealEstateFixture {
protected:
    // The date is set before any state exists, as both the first month shown and isToday follow
    // this clock.
    ImmoCalendrierStateTest() { world.clock.setNow(QDateTime(QDate(2025, 3, 15), QTime(10, 0))); }

    // The id doubles as the reference. The type and the shop have defaults, so a test names them
    // only when they matter.
    void due(const QString& id, const QString& statut, const QDateTime& prevue, const QString& type = "Loyer",
             const QString& boutique = "B1") {
        set("transactions_immobilieres/" + id,
            Map{{"reference", id}, {"type", type}, {"statut", statut}, {"montant", qint64(50000)},
                {"boutique", Map{{"id", boutique}, {"nom", "Boutique"}}}, {"bien", Map{{"id", "P1"}, {"nom", "Villa Sow"}}},
                {"date_prevue", docdb::Timestamp::fromDateTime(prevue)},
                {"date_creation", docdb::Timestamp::fromDateTime(world.clock.now())}});
    }
    QStringList ids(const ImmoCalendrierState& s) {
        QStringList out;
        for (const TransactionImmobiliere& t : s.transactions()) out << t.id;
        return out;
    }
    // The time defaults to midnight, the first instant of a day and so the edge case for a month's
    // lower bound.
    static QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int sec = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi, sec)); }
};

TEST_F(ImmoCalendrierStateTest, AMonthHoldsItsDaysFromItsFirstInstantToItsLastAndNoOtherShop) {
    // Both ends belong to March: midnight on the 1st and 23:59:59 on the 31st. One second beyond
    // either end falls in another month.
    due("in-first", "Payé", at(2025, 3, 1));
    due("in-last", "En Attente", at(2025, 3, 31, 23, 59, 59));
    due("out-next", "En Attente", at(2025, 4, 1));
    due("out-before", "En Attente", at(2025, 2, 28, 23, 59, 59));
    due("other-shop", "En Attente", at(2025, 3, 10), "Loyer", "B2");
    ImmoCalendrierState state(sources(), shop());
    // The state counts as loading from its construction, before load is called, so an unread month
    // is not taken for an empty one.
    EXPECT_TRUE(state.loading());
    // The month is kept as its first day: 15 March becomes 1 March.
    EXPECT_EQ(state.month(), QDate(2025, 3, 1));
    await(state.load());
    EXPECT_FALSE(state.loading());
    EXPECT_EQ(state.error(), "");
    EXPECT_EQ(ids(state), (QStringList{"in-first", "in-last"}));
    EXPECT_EQ(state.daysInMonth(), 31);
    EXPECT_TRUE(state.isToday(15));
    EXPECT_FALSE(state.isToday(14));
    EXPECT_EQ(state.monthTitle(), "Mars 2025");
}

TEST_F(ImmoCalendrierStateTest, TheArrowsCrossYearsAndFebruaryFollowsLeapYears) {
    world.clock.setNow(at(2024, 1, 10));
    ImmoCalendrierState state(sources(), shop());
    await(state.load());
    await(state.changeMonth(-1));
    EXPECT_EQ(state.month(), QDate(2023, 12, 1));
    // The clock still says 10 January 2024, but December is shown: the same day number in another
    // month is not today.
    EXPECT_FALSE(state.isToday(10));
    await(state.changeMonth(+1));
    await(state.changeMonth(+1));
    EXPECT_EQ(state.month(), QDate(2024, 2, 1));
    EXPECT_EQ(state.daysInMonth(), 29);
    // Twelve steps from February 2024 reach February 2025, which goes from 29 days to 28.
    for (int i = 0; i < 12; ++i) await(state.changeMonth(+1));
    EXPECT_EQ(state.month(), QDate(2025, 2, 1));
    EXPECT_EQ(state.daysInMonth(), 28);
    for (int i = 0; i < 10; ++i) await(state.changeMonth(+1));
    EXPECT_EQ(state.month(), QDate(2025, 12, 1));
    await(state.changeMonth(+1));
    EXPECT_EQ(state.month(), QDate(2026, 1, 1));
}

TEST_F(ImmoCalendrierStateTest, ADayIsRedWithALateDueDateAmberWithAPendingOneAndGreenOtherwise) {
    // Stored first but due at 9:00, this one must come after the late one due at 8:00.
    due("a-paid", "Payé", at(2025, 3, 3, 9));
    due("a-late", "En Retard", at(2025, 3, 3, 8));
    due("b-pending", "En Attente", at(2025, 3, 5));
    due("b-paid", "Payé", at(2025, 3, 5));
    due("c-cancelled", "Annulé", at(2025, 3, 7));
    due("c-cancelled2", "Annulé", at(2025, 3, 7));
    // The kind of transaction does not matter for the calendar: these five all land on the 20th.
    for (const QString kind : {"Charges", "Caution", "Pénalité", "Remboursement", "Frais"})
        due("k-" + kind, "Payé", at(2025, 3, 20), kind);
    ImmoCalendrierState state(sources(), shop());
    await(state.load());
    const auto days = state.byDay();
    ASSERT_EQ(days.value(3).size(), 2u);
    // Earliest first within the day too.
    EXPECT_EQ(days.value(3).front().id, "a-late");
    // One late due date decides the colour even beside a paid one, and a pending one does the same
    // on the 5th. Cancelled ones alone count as settled, while the 8th has no entry and so no
    // tone.
    EXPECT_EQ(ImmoCalendrierState::dayTone(days.value(3)), Tone::enRetard);
    EXPECT_EQ(ImmoCalendrierState::dayTone(days.value(5)), Tone::enAttente);
    EXPECT_EQ(ImmoCalendrierState::dayTone(days.value(7)), Tone::settled);
    EXPECT_EQ(ImmoCalendrierState::dayTone(days.value(8)), Tone::none);
    EXPECT_EQ(days.value(20).size(), 5u);
    // 2 on the 3rd, 2 on the 5th, 2 on the 7th and 5 on the 20th make 11.
    EXPECT_EQ(state.transactions().size(), 11u);
}

TEST_F(ImmoCalendrierStateTest, AFailedMonthSaysWhyAndARetryReadsIt) {
    due("t1", "En Attente", at(2025, 3, 10));
    // This client wraps the same local data, and only the sources copied below use it, so the
    // failure hits this state's reads alone.
    auto faulty = std::make_shared<docdb::FaultyClient>(world.local, world.clock);
    ImmoSources s = sources();
    s.db = docdb::Database(faulty);
    faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error("unavailable", "Serveur injoignable"), false, 1);
    ImmoCalendrierState state(s, shop());
    await(state.load());
    // A failure ends the loading too; otherwise the calendar would wait for ever with its error
    // hidden.
    EXPECT_FALSE(state.loading());
    EXPECT_EQ(state.error(), "Serveur injoignable");
    EXPECT_TRUE(state.transactions().empty());
    // The same state reads again, and success clears the earlier error.
    await(state.load());
    EXPECT_EQ(state.error(), "");
    EXPECT_EQ(ids(state), QStringList{"t1"});
}

TEST_F(ImmoCalendrierStateTest, ALateAnswerForAnEarlierMonthNeverReplacesTheMonthShown) {
    due("march", "En Attente", at(2025, 3, 10));
    due("april", "En Attente", at(2025, 4, 10));
    auto faulty = std::make_shared<docdb::FaultyClient>(world.local, world.clock);
    ImmoSources s = sources();
    s.db = docdb::Database(faulty);
    ImmoCalendrierState state(s, shop());
    // The March read starts with a 5000 ms latency, then the latency returns to 0 so that April,
    // asked later, answers first.
    faulty->setLatency(docdb::FaultyClient::Kind::QueryRead, 5000);
    // The load is deliberately not awaited: it must still be pending when the month changes.
    auto march = state.load();
    faulty->setLatency(docdb::FaultyClient::Kind::QueryRead, 0);
    await(state.changeMonth(+1));
    EXPECT_EQ(ids(state), QStringList{"april"});
    // Moving 6000 ms passes the 5000 ms latency. Waiting for the March read to end makes sure its
    // answer has come in before the checks.
    world.clock.advance(6000);
    waitOrFail([&] { return march.isReady(); }, "the march read");
    EXPECT_EQ(state.month(), QDate(2025, 4, 1));
    EXPECT_EQ(ids(state), QStringList{"april"});
    // The outdated answer must not disturb the loading flag either.
    EXPECT_FALSE(state.loading());
}

}  // namespace
