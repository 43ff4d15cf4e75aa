/*
 * Checks how a cash session and its transactions are read from stored maps, then the local mirror
 * that tells whether a till is open. A transaction's amount and time are read leniently, falling
 * back to 0 and to the current time, while a session field of the wrong kind throws. The mirror's
 * keys are written by updateLocalStorage, judged by haveOpenCashRegister against the day, the user
 * and the shop, and removed together by clearLocalSession.
 */
#include "cash_world.h"

#include "foundation/record_fields.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

TEST(CaisseRecord, DailySessionIds) {
    EXPECT_EQ(Caisse::dailySessionDocId("B1", 20250319, "U1"), QStringLiteral("B1_U1_20250319"));
    // The suffix goes after the date, so the id of a reopened session still begins with the base
    // id.
    const QString reopened = Caisse::dailySessionDocId("B1", 20250319, "U1", Caisse::newReopenSuffix());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^B1_U1_20250319_[0-9a-f]{8}$")).match(reopened).hasMatch())
        << reopened.toStdString();
    // Two suffixes in a row must differ, or a second reopening on the same day could land on the
    // first one's document.
    EXPECT_NE(Caisse::newReopenSuffix(), Caisse::newReopenSuffix());
}

TEST(CaisseRecord, TransactionAmountReadings) {
    TestWorld world;
    // Whole numbers are read from integers and from text. A fraction gives 0 instead of being
    // rounded, as do a missing amount and text that is no number. Negative amounts keep their
    // sign.
    const std::pair<Value, qint64> cases[] = {
        {Value(250), 250}, {Value("250"), 250}, {Value(250.5), 0}, {Value(), 0}, {Value("abc"), 0}, {Value(-200), -200}};
    for (const auto& [stored, expected] : cases) {
        Map m{{CaisseKeys::transactionId, "t"}};
        // The null case leaves the key out, so it stands for a missing amount and not for a stored
        // null.
        if (!stored.isNull()) m.insert(CaisseKeys::amount, stored);
        EXPECT_EQ(PosTransaction::fromMap(m, world.clock).amount, expected) << stored.debugString().toStdString();
    }
}

TEST(CaisseRecord, TransactionTimeReadings) {
    TestWorld world;
    EXPECT_EQ(PosTransaction::fromMap(Map{}, world.clock).timestamp, world.clock.now());
    EXPECT_EQ(PosTransaction::fromMap(Map{{CaisseKeys::timestamp, "2025-03-19T14:05:09.123"}}, world.clock).timestamp,
              QDateTime(QDate(2025, 3, 19), QTime(14, 5, 9, 123)));
    // Text that is not a date reads as the current time, just like a missing timestamp.
    EXPECT_EQ(PosTransaction::fromMap(Map{{CaisseKeys::timestamp, "hier"}}, world.clock).timestamp, world.clock.now());
    const PosTransaction t{"sale_1", 500, "Vente", QDateTime(QDate(2025, 3, 19), QTime(8, 0, 0, 5))};
    // A transaction written to a map and read back must still count as the same one, since removal
    // relies on matching stored transactions.
    EXPECT_TRUE(PosTransaction::fromMap(t.toMap(), world.clock).sameAs(t));
    // The comparison covers the order of the keys, not only their names.
    EXPECT_EQ(t.toMap().keys(), (QStringList{"transactionId", "amount", "type", "timestamp"}));
}

TEST(CaisseRecord, ExpectedBalance) {
    const std::vector<PosTransaction> ts{{"a", 500, "", {}}, {"b", -200, "", {}}};
    // 1000 + 500 - 200 = 1300; negative amounts lower the balance.
    EXPECT_EQ(Caisse::computeExpectedBalance(1000, ts), 1300);
    EXPECT_EQ(Caisse::computeExpectedBalance(1000, {}), 1000);
}

TEST(CaisseRecord, DefaultsAndStrictKinds) {
    const platform::FakeClock clock;
    // Only the date is given, so the checks below show the defaults. A missing closedAt means the
    // session is open, and a missing closing amount stays absent instead of becoming 0.
    const Caisse c = Caisse::fromJson("s", Map{{CaisseKeys::dateOnly, 20250319}}, clock);
    EXPECT_EQ(c.openedAt, QString());
    EXPECT_TRUE(c.transactions.empty());
    EXPECT_TRUE(c.utilisateur.isEmpty());
    EXPECT_TRUE(c.isOpen());
    EXPECT_FALSE(c.closingAmount);

    // Each value has a kind close to the right one: a fraction or text where an integer belongs, a
    // number where text belongs, text in place of a map, and a number inside the transactions
    // array.
    const std::pair<QString, Value> wrong[] = {{CaisseKeys::initialAmount, Value(10.5)},
                                               {CaisseKeys::closingAmount, Value("0")},
                                               {CaisseKeys::dateOnly, Value("20250319")},
                                               {CaisseKeys::openedAt, Value(3)},
                                               {CaisseKeys::boutique, Value("B1")},
                                               {CaisseKeys::transactions, Value(Array{Value(3)})}};
    for (const auto& [key, value] : wrong)
        EXPECT_THROW(Caisse::fromJson("s", Map{{key, value}}, clock), records::RecordError) << key.toStdString();
}

class CaisseMirrorTest : public ::testing::Test {
protected:
    TestWorld world;
    Utilisateur user = makeUser("U1", "Awa");
    Boutique shop = makeShop("B1");
    void SetUp() override { signIn(user); }
    CashDevice till() { return signedInTill(world); }
};

TEST_F(CaisseMirrorTest, OpenOnlyForTodayTheUserAndTheShop) {
    const CashDevice device = till();
    // No session document is stored, so the answers below rest on the mirror alone.
    Caisse::updateLocalStorage(device, "B1_U1_x", Caisse::todayDateInt(world.clock), shop, 1000, QStringLiteral("t0"));
    EXPECT_TRUE(Caisse::haveOpenCashRegister("B1", till()));
    EXPECT_FALSE(Caisse::haveOpenCashRegister("B2", till()));

    world.clock.advance(24 * 3600 * 1000LL);  // the next day: the keys stay, the test fails
    EXPECT_FALSE(Caisse::haveOpenCashRegister("B1", till()));
    // Still true on the next day: this test looks for a recorded session without comparing its
    // day, unlike haveOpenCashRegister.
    EXPECT_TRUE(Caisse::hasOpenSession(till()));
    // Back on the mirror's own day, so that the refusal below comes from the change of user and
    // not from the date.
    world.clock.setNow(world.clock.now().addDays(-1));

    signIn(makeUser("U2", "Fanta"));
    EXPECT_FALSE(Caisse::haveOpenCashRegister("B1", till()));
}

TEST_F(CaisseMirrorTest, ShopFromLastCaisseWhenItsKeyIsMissing) {
    Caisse::updateLocalStorage(till(), "s", Caisse::todayDateInt(world.clock), shop, 0, QStringLiteral("t0"));
    // Without its own key the shop is taken from lastCaisse: B1 still matches here, and stops
    // matching once lastCaisse names B2.
    world.kv().remove(LocalKeys::caisseBoutiqueId);
    EXPECT_TRUE(Caisse::haveOpenCashRegister("B1", till()));
    world.kv().write(LocalKeys::lastCaisse, Map{{"id", "B2"}});
    EXPECT_FALSE(Caisse::haveOpenCashRegister("B1", till()));
}

TEST_F(CaisseMirrorTest, NullOpeningLeavesThePreviousAndClearRemovesAll) {
    const CashDevice device = till();
    Caisse::updateLocalStorage(device, "s", Caisse::todayDateInt(world.clock), shop, 1000, QStringLiteral("t0"));
    // A null amount or opening time means that it is not known, so the values written just before,
    // 1000 and t0, must stay.
    Caisse::updateLocalStorage(device, "s", Caisse::todayDateInt(world.clock), shop, std::nullopt, std::nullopt);
    EXPECT_EQ(world.kv().read(LocalKeys::caisseOpenedAt), Value("t0"));
    EXPECT_EQ(world.kv().read(LocalKeys::caisseInitial), Value(1000));
    const auto fromMirror = Caisse::caisseFromLocalStorage(shop, till());
    // The session is rebuilt from the mirror alone, with its user.
    ASSERT_TRUE(fromMirror);
    EXPECT_EQ(fromMirror->initialAmount, 1000);
    EXPECT_EQ(fromMirror->utilisateur.value("id"), Value("U1"));

    Caisse::clearLocalSession(till());
    // Every key of the mirror has to go; one left behind could pass for part of the next session.
    for (const QString& key : {LocalKeys::caisse, LocalKeys::caisseDate, LocalKeys::caisseBoutiqueId, LocalKeys::lastCaisse,
                               LocalKeys::caisseUser, LocalKeys::caisseInitial, LocalKeys::caisseOpenedAt})
        EXPECT_FALSE(world.kv().hasData(key)) << key.toStdString();
}

TEST_F(CaisseMirrorTest, ShopWithoutCashAlwaysSells) {
    // The false argument makes a shop that keeps no cash register, which may sell without a
    // session. The fixture's shop does keep one, and is refused because the mirror is empty.
    EXPECT_TRUE(Caisse::assertOpenForSale(makeShop("B1", false), till()));
    EXPECT_FALSE(Caisse::assertOpenForSale(shop, till()));
}
