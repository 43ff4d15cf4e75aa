/*
 * Checks the state behind the closing dialog and the session history, the history's archive view
 * included, without any widgets. A test stores sessions with put(), builds a state object over
 * till(), acts on it, then reads back the state or the stored document. The signed-in user is
 * shared: as() changes it even for state objects already built, so the order of as(), put() and
 * the checks matters. List loads and writes are given time through settle() before their results
 * are read.
 */
#include "cash_world.h"

#include "cash/close_caisse_modal_state.h"
#include "cash/currency_archive_support.h"
#include "cash/historique_caisse_state.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/query_list_model.h"
#include "roles/default_role_permissions.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Sessions written straight into the store, as tills of several cashiers left them.
class CashScreensTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the world has to stand before today,
    // which reads its clock.
    TestWorld world;
    Boutique shop = makeShop("B1");
    int today = Caisse::todayDateInt(world.clock);

    void SetUp() override {
        declareApplicationIndexes(*world.local);
        as("U1", std::nullopt);
    }
    FixedSessionUserSource session;
    // The user goes to two places, the local store through signIn and the session source that
    // till() hands on. Both change together, or the two would name different users. Without a
    // role, makeUser gives the user no code either.
    void as(const QString& id, const std::optional<QString>& role) {
        const Utilisateur user = makeUser(id, "User " + id, role);
        signIn(user);
        session.setUser(user);
    }
    CashDevice till() { return worldTill(world, session); }
    Map stored(const QString& id) { return await(Caisse::find(id, till()).get()).data(); }
    // Returns the session parsed from the map just written, not read back from the store. Day 0
    // stands for today. Entries of extra replace the defaults, so a closedAt given there turns the
    // open session into a closed one.
    Caisse put(const QString& id, const QString& userId, qint64 initial, Array transactions, int day = 0, Map extra = {}) {
        Map m{{"date_only", day ? day : today}, {"openedAt", "2026-01-15T08:00:00.000"}, {"closedAt", Value()},
              {"initialAmount", initial},       {"boutique", shop.toJson()},              {"utilisateur", userMap(userId, "Nom " + userId)},
              {"closingAmount", Value()},       {"transactions", transactions}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(Caisse::find(id, till()).set(m));
        return Caisse::fromJson(id, m, world.clock);
    }
    static Value tx(const QString& id, qint64 amount, const QString& type = "Vente") {
        return PosTransaction{id, amount, type, QDateTime(QDate(2026, 1, 15), QTime(9, 0))}.toMap();
    }
    // Each of the ten rounds moves the test clock on by 100 and then runs the pending Qt events,
    // so work scheduled in one round can still run in a later one.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            world.clock.advance(100);
            QCoreApplication::processEvents();
        }
    }
    // Settles first, so a test may call it straight after building the state or changing its
    // range.
    QStringList ids(const HistoriqueCaisseState& s) {
        settle();
        QStringList out;
        for (int i = 0; i < s.sessions()->rowCount(); ++i) out << s.sessions()->session(i).id;
        return out;
    }
};

TEST_F(CashScreensTest, TheModalProposesTheExpectedBalanceAsMoneyFieldsShowIt) {
    struct Case {
        QString devise;
        qint64 initial, in, out;
        QString text;
    };
    // Both cases show the same figure from different units: in GNF 1000 + 500 − 200 = 1300 reads 1
    // 300, while USD amounts are held in hundredths, so 100000 + 50000 − 20000 = 130000 reads 1
    // 300,00. The group separator is U+202F, the narrow no-break space, which an ordinary space
    // would not match.
    for (const Case& c : {Case{"GNF", 1000, 500, -200, "1" + QString(QChar(0x202F)) + "300"},
                          Case{"USD", 100000, 50000, -20000, "1" + QString(QChar(0x202F)) + "300,00"}}) {
        shop.devise = c.devise;
        const Caisse s = put("s_" + c.devise, "U1", c.initial, {tx("a", c.in), tx("b", c.out)});
        CloseCaisseModalState m(s, shop, {}, till());
        ASSERT_EQ(m.closingAmount(), c.initial + c.in + c.out);
        EXPECT_EQ(m.initialText(), c.text) << m.initialText().toStdString();
        m.setText(m.initialText());  // the field's first text changes nothing
        EXPECT_EQ(m.closingAmount(), c.initial + c.in + c.out);
        EXPECT_TRUE(await(m.close()).closed);
        settle();
        EXPECT_EQ(stored(s.id).value("closingAmount"), Value(c.initial + c.in + c.out));
    }
}

TEST_F(CashScreensTest, AnUnreadableCountIsRefusedAndAnEmptiedFieldKeepsTheLastAmount) {
    const Caisse s = put("s", "U1", 1000, {tx("a", 500)});
    CloseCaisseModalState m(s, shop, {}, till());
    // The proposal would be 1000 + 500 = 1500, so finding 2000 after the field is emptied shows
    // that the last typed amount stays and the state does not go back to the proposal.
    m.setText("2000");
    m.setText("");
    EXPECT_EQ(m.closingAmount(), 2000);
    m.setText("abc");
    const auto refused = await(m.close());
    EXPECT_FALSE(refused.closed);
    EXPECT_EQ(refused.message, "Veuillez saisir un montant de fermeture valide");
    // Gives a write started by mistake the time to land, so that the null closedAt below is a real
    // result.
    settle();
    EXPECT_TRUE(stored("s").value("closedAt").isNull());
}

TEST_F(CashScreensTest, ClosingThisTillsSessionClearsItsMirrorAnotherOnlyItsDocument) {
    ASSERT_TRUE(await(Caisse::openDailyCashRegister(shop, 1000, till())));
    // The document id is derived from shop, day and user, which is how the session just opened is
    // found again.
    const QString mine = Caisse::dailySessionDocId("B1", today, "U1");
    const Caisse own = Caisse::fromJson(mine, stored(mine), world.clock);
    int closed = 0;
    CloseCaisseModalState m(own, shop, [&] { ++closed; }, till());
    EXPECT_TRUE(await(m.close()).closed);
    settle();
    EXPECT_EQ(closed, 1);
    for (const QString& key : {LocalKeys::caisse, LocalKeys::caisseDate, LocalKeys::caisseBoutiqueId})
        EXPECT_FALSE(world.kv().hasData(key)) << key.toStdString();
    EXPECT_EQ(stored(mine).value("closingAmount"), Value(qint64(1000)));

    ASSERT_TRUE(await(Caisse::openDailyCashRegister(shop, 0, till())));  // a new session here
    // Taken before the other session is closed, so the comparison at the end covers the mirror's
    // whole text.
    const QString mirror = world.kv().read(LocalKeys::caisse).toString();
    as("R", RoleNames::root);
    const Caisse other = put("other", "U2", 300, {tx("a", 200)});
    CloseCaisseModalState o(other, shop, {}, till());
    EXPECT_TRUE(await(o.close()).closed);
    settle();
    EXPECT_EQ(stored("other").value("closingAmount"), Value(500));
    EXPECT_FALSE(stored("other").value("closedAt").isNull());
    EXPECT_EQ(world.kv().read(LocalKeys::caisse).toString(), mirror);
}

TEST_F(CashScreensTest, ClosingSomeoneElsesSessionWithoutTheRightIsRefused) {
    as("U3", std::nullopt);
    const Caisse other = put("other", "U2", 300, {tx("a", 200)});
    CloseCaisseModalState o(other, shop, {}, till());
    // U3 neither owns the session nor has a role. The refusal comes back as an outcome with a
    // message, not as an exception out of await.
    const auto out = await(o.close());
    EXPECT_FALSE(out.closed);
    EXPECT_TRUE(out.message.startsWith("Erreur lors de la fermeture de la caisse: "));
    settle();
    EXPECT_TRUE(stored("other").value("closedAt").isNull());
}

TEST_F(CashScreensTest, TheHistoryHidesEmptyAndArchivedSessionsAndACashierSeesOnlyTheirOwn) {
    put("u1", "U1", 0, {tx("a", 100)});
    put("u2", "U2", 0, {tx("a", 100)});
    // An opening amount does not keep a session in the list: with 5000 but no transactions it
    // still counts as empty.
    put("empty", "U1", 5000, {});
    put("archived", "U1", 0, {tx("a", 100)}, 0, Map{{"currency_archive_id", "ar1"}});
    // The user is still U1 without a role here, and sees U2's session too; the caissier role given
    // below narrows the list.
    HistoriqueCaisseState manager(shop, till());
    QStringList both = ids(manager);
    both.sort();  // one day: their order within it is the store's
    EXPECT_EQ(both, (QStringList{"u1", "u2"}));
    as("U1", RoleNames::caissier);
    HistoriqueCaisseState cashier(shop, till());
    EXPECT_EQ(ids(cashier), (QStringList{"u1"}));
}

TEST_F(CashScreensTest, TheRangeRestartsTheListAndTheRightsFollowTheSession) {
    // Goes through QDate because subtracting 1 from the integer key breaks at the start of a
    // month: 20260201 − 1 gives 20260200, which is no date.
    const int yesterday = Dates::dayKey(QDate::fromString(QString::number(today), "yyyyMMdd").addDays(-1));
    put("old", "U2", 0, {tx("a", 100)}, yesterday);
    const Caisse mine = put("now", "U1", 0, {tx("a", 100)});
    HistoriqueCaisseState s(shop, till());
    EXPECT_EQ(ids(s), (QStringList{"now", "old"}));
    const QDate d = QDate::fromString(QString::number(yesterday), "yyyyMMdd");
    // Both ends belong to the range, so the same day given twice selects that single day.
    s.setRange(std::make_pair(d, d));
    EXPECT_EQ(ids(s), (QStringList{"old"}));
    EXPECT_EQ(s.activeFilters(), 1);
    s.setRange(std::nullopt);
    EXPECT_EQ(ids(s).size(), 2);

    const Caisse old = s.sessions()->session(*s.sessions()->rowOf("old"));
    EXPECT_TRUE(s.canManage(mine));
    EXPECT_FALSE(s.canManage(old));
    EXPECT_FALSE(s.canClearOpening(mine));  // an opening of 0 has nothing to clear
    EXPECT_TRUE(s.canClose(mine));
    // The state is not rebuilt: canManage goes by the user of the moment, so U2's session becomes
    // manageable once a partenaire is signed in.
    as("P", RoleNames::partenaire);
    EXPECT_TRUE(s.canManage(old));
}

TEST_F(CashScreensTest, CorrectionsRewriteTheSelectedSessionFromTheStore) {
    // Both transactions carry the same id, so removal cannot go by id alone: taking out the 500
    // must leave the 700. The closing amount is the full balance, 1000 + 500 + 700 = 2200.
    const Caisse c = put("s", "U1", 1000, {tx("dup", 500), tx("dup", 700)}, 0,
                         Map{{"closedAt", "2026-01-15T18:00:00.000"}, {"closingAmount", 2200}});
    HistoriqueCaisseState s(shop, till());
    s.select(c);
    EXPECT_TRUE(HistoriqueCaisseState::showsClosing(c));
    const auto removed = await(s.removeTransaction(c.transactions[0]));
    EXPECT_TRUE(removed.ok);
    ASSERT_EQ(s.selected()->transactions.size(), 1u);
    EXPECT_EQ(s.selected()->transactions[0].amount, 700);
    // Later checks read selected(), which each correction replaces; c is a separate copy and keeps
    // its first values.
    EXPECT_TRUE(await(s.clearClosing()).ok);
    EXPECT_FALSE(HistoriqueCaisseState::showsClosing(*s.selected()));
    EXPECT_TRUE(await(s.clearOpening()).ok);
    EXPECT_EQ(s.selected()->initialAmount, 0);

    as("U9", std::nullopt);
    const auto refused = await(s.clearOpening());
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.message.isEmpty());
}

TEST_F(CashScreensTest, AnArchiveListsItsSessionsOfTheRangeInItsCurrency) {
    const QDate d(2026, 1, 10);
    auto row = [&](const QString& id, int day, Array transactions) {
        return Value(Map{{"caisse_id", id},
                         {"snapshot", Map{{"date_only", day}, {"openedAt", "2026-01-10T08:00:00.000"}, {"closedAt", "2026-01-10T18:00:00.000"},
                                          {"initialAmount", 0}, {"utilisateur", userMap("U2", "Binta")}, {"transactions", transactions}}}});
    };
    // Row c lies within the range but has no transactions, so it stays hidden as an empty live
    // session does.
    const Array rows{row("a", 20260110, {tx("t", 100)}), row("b", 20260112, {tx("t", 100)}), row("c", 20260110, {})};
    const auto archiveRows = [rows](QString id) -> QCoro::Task<Array> { co_return id == "ar1" ? rows : Array{}; };
    shop.devise = "GNF";
    HistoriqueCaisseState s(shop, till(), QString("ar1"), QString("USD"), archiveRows);
    EXPECT_TRUE(s.archiveMode());
    settle();
    EXPECT_FALSE(s.loading());
    EXPECT_EQ(s.shop().devise, "USD");
    // The 10th comes before the 12th here, whereas the live list puts the newest day first.
    EXPECT_EQ(ids(s), (QStringList{"a", "b"}));
    s.setRange(std::make_pair(d, d));
    EXPECT_EQ(ids(s), (QStringList{"a"}));
    EXPECT_FALSE(s.canClose(s.sessions()->session(0)));
    EXPECT_TRUE(s.archiveError().isEmpty());
}

// A damaged row makes the archive unread, said with its retry, rather than a shorter list.
TEST_F(CashScreensTest, ADamagedArchiveSaysSoAndIsReadAgain) {
    const Value good = Map{{"caisse_id", "a"},
                           {"snapshot", Map{{"date_only", 20260110}, {"openedAt", "2026-01-10T08:00:00.000"}, {"initialAmount", 0},
                                            {"utilisateur", userMap("U2", "Binta")}, {"transactions", Array{tx("t", 100)}}}}};
    Array rows{good, Value(Map{{"caisse_id", "b"}, {"snapshot", "broken"}})};
    // Captures rows by reference, so the change made before the retry reaches the second load.
    const auto archiveRows = [&rows](QString) -> QCoro::Task<Array> { co_return Array(rows); };  // a copy: never moved from
    HistoriqueCaisseState s(shop, till(), QString("ar1"), QString("USD"), archiveRows);
    settle();
    EXPECT_FALSE(s.loading());
    EXPECT_EQ(s.archiveError(), T("currency_archive_load_error"));
    // Row a is sound, yet it is not shown either: one bad row empties the whole list.
    EXPECT_EQ(s.sessions()->rowCount(), 0);

    rows.pop_back();
    s.retryArchive();
    settle();
    EXPECT_TRUE(s.archiveError().isEmpty());
    EXPECT_EQ(ids(s), QStringList{"a"});
}

}  // namespace
