/*
 * Checks corrections to cash sessions already stored and the balances computed from them. The
 * tests mostly write session documents straight to the store, call the Caisse functions on them,
 * advance the clock so that background writes land, then read the documents back. The signed-in
 * user decides both what may be corrected and which sessions are counted, so some tests sign in
 * again midway.
 */
#include "cash_world.h"

#include "roles/default_role_permissions.h"

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

class CaisseCorrectionsTest : public ::testing::Test {
protected:
    TestWorld world;
    CashDevice till() { return signedInTill(world); }
    Boutique shop = makeShop("B1");
    const int today = Caisse::todayDateInt(world.clock);

    void SetUp() override {
        declareApplicationIndexes(*world.local);
        signIn(makeUser("U1", "Awa"));
    }
    Map session(const QString& id) { return await(Caisse::find(id, till()).get()).data(); }
    // Writes the session document directly, without going through the opening, and returns the
    // same map parsed as a Caisse. The extra fields go in last, so they can replace a default such
    // as date_only or closedAt as well as add a new field.
    Caisse stored(const QString& id, const QString& userId, qint64 initial, Array transactions, Map extra = {}) {
        Map m{{"date_only", today},           {"closedAt", Value()},
              {"initialAmount", initial},     {"boutique", shop.toJson()},
              {"utilisateur", userMap(userId, userId)}, {"closingAmount", Value()},
              {"transactions", transactions}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(Caisse::find(id, till()).set(m));
        return Caisse::fromJson(id, m, world.clock);
    }
    static Value tx(const QString& id, qint64 amount) {
        return PosTransaction{id, amount, "Vente", QDateTime(QDate(2026, 1, 15), QTime(9, 0))}.toMap();
    }
    void settle() { world.clock.advance(100); }
};

}  // namespace

TEST_F(CaisseCorrectionsTest, RemovesOnlyTheChosenElementOfASharedId) {
    // Both elements share id, type and time, so only the amount tells them apart: removing the 500
    // must leave the 700.
    const Caisse c = stored("s", "U1", 0, {tx("dup", 500), tx("dup", 700)});
    await(c.removeTransaction(c.transactions[0], till()));
    settle();
    const Caisse after = Caisse::fromJson("s", session("s"), world.clock);
    ASSERT_EQ(after.transactions.size(), 1u);
    EXPECT_EQ(after.transactions[0].amount, 700);

    const qint64 before = world.local->lastSequence();
    // No stored element has this id. The call must still complete without failing.
    await(c.removeTransaction(PosTransaction{"absent", 1, "Vente", QDateTime()}, till()));
    settle();
    EXPECT_EQ(world.local->lastSequence(), before);  // nothing written
}

TEST_F(CaisseCorrectionsTest, CorrectionsNeedTheOwnerOrAManager) {
    // The session belongs to U2 while U1 is signed in, so U1 is not its owner.
    const Caisse c = stored("s", "U2", 1000, {tx("a", 500)}, Map{{"closedAt", "2026-01-15T18:00:00.000"}, {"closingAmount", 1500}});
    // True only for a dorvik error carrying both the expected key and the expected code. A call
    // that returns normally gives false, and another kind of exception escapes and fails the test.
    auto denied = [](auto&& f) {
        try {
            f();
        } catch (const dorvik::Error& e) {
            return e.translationKey() == QStringLiteral("access_denied") && dorvik::hasCode(e, dorvik::Code::PermissionDenied);
        }
        return false;
    };
    EXPECT_TRUE(denied([&] { c.clearClosingAmount(till()); }));
    EXPECT_TRUE(denied([&] { c.clearInitialAmount(till()); }));
    EXPECT_TRUE(denied([&] { c.update(Map{{"initialAmount", 1}}, till()); }));
    // Removal returns a task, so it is awaited for its refusal to surface; the calls above throw
    // without an await.
    EXPECT_TRUE(denied([&] { await(c.removeTransaction(c.transactions[0], till())); }));
    settle();
    EXPECT_EQ(session("s").value("closingAmount"), Value(1500));

    // A partenaire may correct a session owned by someone else.
    signIn(makeUser("U9", "Gérant", RoleNames::partenaire));
    c.clearClosingAmount(till());
    settle();
    EXPECT_TRUE(session("s").value("closingAmount").isNull());
    EXPECT_EQ(session("s").value("closedAt"), Value("2026-01-15T18:00:00.000"));  // stays closed

    signIn(makeUser("U2", "Fanta"));
    c.clearInitialAmount(till());
    settle();
    // Clearing the opening amount stores 0, whereas clearing the closing amount stores null.
    EXPECT_EQ(session("s").value("initialAmount"), Value(0));
}

TEST_F(CaisseCorrectionsTest, SessionBalances) {
    const Map base{{"initialAmount", 1000}, {"transactions", Array{tx("a", 500), tx("b", -200), Value("junk")}}};
    // 1000 + 500 - 200 = 1300: the string among the transactions is skipped instead of failing the
    // sum.
    EXPECT_EQ(Caisse::sumCaisseBalance(base, "s", world.clock), 1300);
    Map archived = base;
    archived.insert("currency_archive_id", "arch1");
    // The archive id alone brings the balance to 0, whatever the amounts.
    EXPECT_EQ(Caisse::sumCaisseBalance(archived, "s", world.clock), 0);
    // A transactions field that is not an array counts as no transactions, which leaves the
    // initial 1000.
    EXPECT_EQ(Caisse::sumCaisseBalance(Map{{"initialAmount", 1000}, {"transactions", "x"}}, "s", world.clock), 1000);
}

TEST_F(CaisseCorrectionsTest, TotalsOfADayAndACashiersOwnSessions) {
    stored("s1", "U1", 1000, {tx("a", 500), tx("b", -200)});
    stored("s2", "U2", 400, {});
    stored("s3", "U2", 900, {}, Map{{"currency_archive_id", "arch1"}});
    // s1 gives 1000 + 500 - 200 = 1300 and s2 gives 400, so the shop has 1700; s3 is archived and
    // adds nothing.
    EXPECT_EQ(await(Caisse::getTotalTransactions(shop, {}, till())), 1700);
    EXPECT_EQ(await(Caisse::getTotalTransactions(shop, world.clock.now().addDays(1), till())), 0);
    // The later day is given first and today's sessions are still counted.
    EXPECT_EQ(await(Caisse::getTotalTransactionsByDates(shop, world.clock.now(), world.clock.now().addDays(-3), till())), 1700);
    EXPECT_EQ(await(Caisse::getTotalTransactionsByDates(shop, std::nullopt, world.clock.now().addDays(-3), till())), 0);

    signIn(makeUser("U2", "Fanta", RoleNames::caissier));
    // A cashier's total covers their own sessions only, so s1 drops out. The query still returns
    // the archived s3 beside s2, hence two documents but a total of 400.
    EXPECT_EQ(await(Caisse::getTotalTransactions(shop, {}, till())), 400);
    EXPECT_EQ(await(Caisse::buildBaseQuery(shop, std::nullopt, till()).get()).size(), 2);
}

TEST_F(CaisseCorrectionsTest, HistoryWithoutRangeStartsAtTheShopsFirstDay) {
    const docdb::QuerySpec spec = Caisse::buildBaseQuery(shop, std::nullopt, till()).spec();
    ASSERT_EQ(spec.filters.size(), 2u);
    EXPECT_EQ(spec.filters[1].field, QStringLiteral("date_only"));
    EXPECT_EQ(spec.filters[1].value, Value(20250320));
    ASSERT_EQ(spec.orderBy.size(), 1u);
    EXPECT_TRUE(spec.orderBy[0].descending);

    // 20250101 lies before the lower bound 20250320, so this session must not come back.
    stored("old", "U1", 0, {}, Map{{"date_only", 20250101}});
    stored("new", "U1", 0, {});
    const auto snap = await(Caisse::buildBaseQuery(shop, std::nullopt, till()).get());
    ASSERT_EQ(snap.size(), 1);
    EXPECT_EQ(snap.docs()[0].id(), QStringLiteral("new"));
}
