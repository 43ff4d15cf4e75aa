/*
 * Moves orders into the trash and back through CommandeTrash and checks what that does to the
 * product's stock, the coupon's count, the client's voucher balance and the transactions of the
 * cash sessions. A test writes its order with stored(), passes the returned Commande to the
 * service, then reads the documents back with doc(), stock() or transactionsOf(). That Commande is
 * a snapshot and isn't refreshed by the calls, so one record can serve for both trash and restore:
 * the service judges by the stored document. A sale with money to reverse needs a session on the
 * payment's day first, which openToday() and sessionOf() provide.
 */
#include "order_trash/commande_trash.h"

#include "../cash/cash_world.h"
#include "foundation/dates.h"
#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "roles/default_role_permissions.h"

#include <gtest/gtest.h>

using docdb::Array;
using docdb::FaultyClient;
using docdb::Map;
using docdb::Value;

namespace {

class CommandeTrashTest : public ::testing::Test {
protected:
    // The faulty option provides world.faulty, through which RefusedCommitFailsWithItsTag makes
    // commits fail.
    TestWorld world{TestWorld::Options{.faulty = true}};
    CashDevice till() { return signedInTill(world); }
    Utilisateur awa = makeUser("U1", "Awa");
    Boutique shop = makeShop("B1");
    const QDateTime now = world.clock.now();
    // 49 hours back, so it lies on an earlier calendar day than now whatever hour the clock shows,
    // and its session can't be today's.
    const QDateTime twoDaysAgo = now.addDays(-2).addSecs(-3600);

    // The figures in the tests count from here: stock 100 and a voucher balance of 0.
    void SetUp() override {
        declareApplicationIndexes(*world.local);
        signIn(awa);
        await(world.db().collection("produits").doc("P").set(Map{{"nom", "Riz"}, {"stock", 100}}));
        await(world.db().collection("clients").doc("C1").set(Map{{"nom", "Binta"}, {"carte_reduction", 0}}));
    }

    // A line counts packs, not units: ligne(2, 12) is 2 boxes of 12, so 24 units of stock.
    static Map ligne(qint64 quantite, qint64 parBoite) {
        return Map{{"produit", Map{{"id", "P"}, {"nom", "Riz"}, {"suivre_stock", true}}},
                   {"quantite", quantite},
                   {"conditionnement", Map{{"nom", "Boîte"}, {"total_unite", parBoite}}}};
    }
    // By default an unpaid sale of 24 units that takes stock. The extra entries go in last and
    // replace a default with the same key. The shop is read at the time of the call, so a test
    // that swaps it must do so first.
    Map order(const Map& extra = {}) {
        Map m{{"numero_commande", "N1"},
              {"lignes", Array{ligne(2, 12)}},
              {"boutique", shop.toJson()},
              {"caissier", Map{{"id", "U1"}, {"nom", "Awa"}}},
              {"date_commande", Value(docdb::Timestamp::fromDateTime(now))},
              {"paiements", Array{}},
              {"montant_payer", 0},
              {"affecter_stock", true},
              {"trashed", false}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        return m;
    }
    // Each call writes commandes/o1 anew, so a test can start over with a fresh order, while stock
    // and coupon keep what earlier steps left. The returned record is built from the same map, not
    // read back.
    Commande stored(const Map& extra = {}) {
        const Map m = order(extra);
        await(world.db().collection("commandes").doc("o1").set(m));
        return Commande::fromJson("o1", m, world.clock);
    }
    Map doc(const QString& path) { return await(world.db().doc(path).get()).data(); }
    static Map withAll(Map m, const Map& more) {
        for (const auto& [k, v] : more) m.insert(k, v);
        return m;
    }
    qint64 stock() { return doc("produits/P").value("stock").toInt(); }
    // The clock moves on after the opening, so what a test posts next has a later time than the
    // session itself. The id is dereferenced unchecked: the opening has to succeed.
    QString openToday() {
        const auto id = await(Caisse::openDailyCashRegister(shop, 0, till()));
        world.clock.advance(1500);
        return *id;
    }
    // Writes the session directly, since the opening call takes no day. By default it belongs to
    // U2, not to the signed-in U1, and it has a closing mark: a reversal must still find it by
    // shop and day.
    QString sessionOf(const QDateTime& day, const QString& userId = "U2") {
        const QString id = Caisse::dailySessionDocId("B1", Dates::dateTimeToInt(day), userId);
        await(Caisse::find(id, till()).set(Map{{"date_only", Dates::dateTimeToInt(day)}, {"closedAt", "x"}, {"initialAmount", 0},
                                       {"boutique", shop.toJson()}, {"utilisateur", userMap(userId, userId)},
                                       {"transactions", Array{}}}));
        return id;
    }
    std::vector<PosTransaction> transactionsOf(const QString& id) {
        return await(Caisse::read(id, till()))->transactions;
    }
    static QString failureKey(std::function<void()> f) {
        try {
            f();
        } catch (const dorvik::Error& e) {
            return e.translationKey();
        }
        return QStringLiteral("<none>");
    }
};

}  // namespace

TEST_F(CommandeTrashTest, ProFormaOnlyFlipsItsFlag) {
    const Commande c = stored(Map{{"pro_format", true}, {"montant_payer", 2000}});
    // Taken after stored(), whose own write is in the change log too. One entry past this point
    // means that stock, cash and client were left alone, although the order names 2000 as paid and
    // no session is open.
    const qint64 before = world.local->lastSequence();
    await(CommandeTrash::moveToTrash(c, till()));
    const auto changes = await(world.local->readChanges(docdb::ChangeLogQuery{before}));
    ASSERT_EQ(changes.entries.size(), 1u);
    EXPECT_EQ(changes.entries[0].path, QStringLiteral("commandes/o1"));
    // Comparing the whole document also catches a field added beside the flag.
    Map expected = order(Map{{"pro_format", true}, {"montant_payer", 2000}});
    expected.insert("trashed", true);
    EXPECT_EQ(doc("commandes/o1"), expected);
    EXPECT_EQ(stock(), 100);
}

TEST_F(CommandeTrashTest, BoxesGoBackAsBaseUnitsAndComeOutAgainOnRestore) {
    const Commande c = stored();
    await(CommandeTrash::moveToTrash(c, till()));
    // 100 + 2 boxes of 12 = 124. The order has no recorded quantities, so they come from its
    // lines; the restore takes the same 24 out again and records them under the product's id.
    EXPECT_EQ(stock(), 124);
    EXPECT_EQ(doc("commandes/o1").value("stock_applied_qtys"), Value(Map{}));
    EXPECT_EQ(doc("commandes/o1").value("stock_applied"), Value(false));

    await(CommandeTrash::restoreFromTrash(c, till()));
    EXPECT_EQ(stock(), 100);
    EXPECT_EQ(doc("commandes/o1").value("stock_applied_qtys"), Value(Map{{"P", 24}}));
    EXPECT_EQ(doc("commandes/o1").value("stock_applied"), Value(true));
    EXPECT_EQ(doc("commandes/o1").value("trashed"), Value(false));
}

// The coupon use a sale counted goes back with its cancellation and comes again with its restore.
TEST_F(CommandeTrashTest, ACancelledSaleGivesBackItsCouponUse) {
    const QString coupon = QStringLiteral("boutiques/B1/promotions_sociales/K1");
    const auto uses = [&] { return doc(coupon).value("utilisations"); };
    await(world.db().doc(coupon).set(Map{{"code", "TABASKI"}, {"utilisations", 1}}));
    const Map taking{{"coupon_id", "K1"}, {"reduction", 200}, {"reduction_source", "coupon"}};
    const Commande sale = stored(taking);
    await(CommandeTrash::moveToTrash(sale, till()));
    EXPECT_EQ(uses(), Value(0));
    // `sale` still says it isn't trashed; the restore goes by the stored order.
    await(CommandeTrash::restoreFromTrash(sale, till()));
    EXPECT_EQ(uses(), Value(1));

    // A sale that took no stock counted its use too.
    const Map untracked = withAll(taking, Map{{"affecter_stock", false}});
    await(CommandeTrash::moveToTrash(stored(untracked), till()));
    EXPECT_EQ(uses(), Value(0));
    // A count at 0 holds nothing of the sale; a pro-forma counted none; a coupon gone stops nothing.
    await(CommandeTrash::moveToTrash(stored(taking), till()));
    // The count was already 0 and must stop there, not fall to -1.
    EXPECT_EQ(uses(), Value(0));
    // Set to 4 because at 0 a pro-forma wrongly counted back would look the same as one left
    // alone.
    await(world.db().doc(coupon).set(Map{{"code", "TABASKI"}, {"utilisations", 4}}));
    await(CommandeTrash::moveToTrash(stored(withAll(taking, Map{{"pro_format", true}})), till()));
    EXPECT_EQ(uses(), Value(4));
    await(world.db().doc(coupon).remove());
    await(CommandeTrash::moveToTrash(stored(taking), till()));
    EXPECT_EQ(doc("commandes/o1").value("trashed"), Value(true));
    // The trash mustn't bring a removed coupon back as a document holding just a count.
    EXPECT_FALSE(await(world.db().doc(coupon).get()).exists());
}

// An edited restaurant order saved without taking stock names more than it took.
TEST_F(CommandeTrashTest, TrashGivesBackWhatTheSaleRecordedTaking) {
    // The lines come to 24 units but the record says 12 were taken, so the stock goes to 112, not
    // 124.
    await(CommandeTrash::moveToTrash(stored(Map{{"stock_applied_qtys", Map{{"P", 12}}}}), till()));
    EXPECT_EQ(stock(), 112);
}

TEST_F(CommandeTrashTest, EachPaymentIsReversedInTheSessionOfItsDay) {
    const QString todays = openToday();
    const QString earlier = sessionOf(twoDaysAgo);
    const Commande c = stored(Map{{"paiements", Array{Map{{"id", "e1"}, {"montant", 5000}, {"date_paiement", Value(docdb::Timestamp::fromDateTime(now))}},
                                                      Map{{"id", "e2"}, {"montant", 3000}, {"date_paiement", Value(docdb::Timestamp::fromDateTime(twoDaysAgo))}}}}});
    // Moves the clock away from the payment's time, so the check on today's reversal can tell the
    // moment of trashing from the date of the payment.
    world.clock.advance(60'000);
    await(CommandeTrash::moveToTrash(c, till()));

    const auto today = transactionsOf(todays);
    ASSERT_EQ(today.size(), 1u);
    EXPECT_TRUE(today[0].transactionId.startsWith(QStringLiteral("trash_o1_e1_"))) << today[0].transactionId.toStdString();
    EXPECT_EQ(today[0].amount, -5000);
    EXPECT_EQ(today[0].type, QStringLiteral("Annulation de commande (N1): Riz, par Awa"));
    EXPECT_EQ(today[0].timestamp, world.clock.now());
    const auto before = transactionsOf(earlier);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_TRUE(before[0].transactionId.startsWith(QStringLiteral("trash_o1_e2_"))) << before[0].transactionId.toStdString();
    EXPECT_EQ(before[0].amount, -3000);
    // In an earlier session the reversal keeps the payment's own time, which falls on that
    // session's day; today's takes the current time.
    EXPECT_EQ(before[0].timestamp, twoDaysAgo);

    world.clock.advance(1000);  // the session lists its transactions by time
    await(CommandeTrash::restoreFromTrash(c, till()));
    const auto restored = transactionsOf(todays);
    // The restore adds a transaction and leaves the reversal in place: -5000, then +5000.
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_TRUE(restored[1].transactionId.startsWith(QStringLiteral("restore_o1_e1_"))) << restored[1].transactionId.toStdString();
    EXPECT_EQ(restored[1].amount, 5000);
    EXPECT_TRUE(restored[1].type.startsWith(QStringLiteral("Restauration de commande (N1)")));
}

TEST_F(CommandeTrashTest, PaidAmountWithoutEntriesRefundsSkippedAndVoucherBack) {
    const QString todays = openToday();
    // The only payment entry is marked as a defective return, by the text "true", so its 700 is
    // skipped. With no entry left to reverse, the paid 2000 goes back as one "main" transaction.
    // The 1500 taken from a voucher returns to the client's balance, and the restore takes it off
    // again.
    const Commande c = stored(Map{{"montant_payer", 2000},
                                  {"paiements", Array{Map{{"montant", 700}, {"retour_defectueux", "true"}}}},
                                  {"reduction", 1500},
                                  {"reduction_source", "bon_achat"},
                                  {"client", Map{{"id", "C1"}, {"nom", "Binta"}}}});
    await(CommandeTrash::moveToTrash(c, till()));
    const auto ts = transactionsOf(todays);
    ASSERT_EQ(ts.size(), 1u);
    EXPECT_TRUE(ts[0].transactionId.startsWith(QStringLiteral("trash_o1_main_"))) << ts[0].transactionId.toStdString();
    EXPECT_EQ(ts[0].amount, -2000);
    EXPECT_EQ(doc("clients/C1").value("carte_reduction"), Value(1500));

    await(CommandeTrash::restoreFromTrash(c, till()));
    EXPECT_EQ(doc("clients/C1").value("carte_reduction"), Value(0));
}

TEST_F(CommandeTrashTest, ShopWithoutCashPostsNothing) {
    // Swapped before stored(), which copies the shop into the order. No session is open, so a shop
    // with cash would be refused here.
    shop = makeShop("B1", false);
    await(CommandeTrash::moveToTrash(stored(Map{{"montant_payer", 2000}}), till()));
    EXPECT_EQ(stock(), 124);
}

TEST_F(CommandeTrashTest, RefusalsWriteNothing) {
    // No session on the payment's day.
    const Commande c = stored(Map{{"paiements", Array{Map{{"id", "e2"}, {"montant", 3000}, {"date_paiement", Value(docdb::Timestamp::fromDateTime(twoDaysAgo))}}}}});
    // An unchanged sequence shows that the missing session is found before the stock is touched.
    const qint64 before = world.local->lastSequence();
    EXPECT_EQ(failureKey([&] { await(CommandeTrash::moveToTrash(c, till())); }), QStringLiteral("must_open_cash_register"));
    EXPECT_EQ(world.local->lastSequence(), before);
    EXPECT_EQ(failureKey([&] { await(CommandeTrash::restoreFromTrash(c, till())); }), QStringLiteral("order_not_in_trash"));

    // Trashed on another till meanwhile: the stale record is refused.
    sessionOf(twoDaysAgo);
    const Commande seenBefore = c;
    await(CommandeTrash::moveToTrash(c, till()));
    EXPECT_EQ(stock(), 124);
    // The record still says it isn't trashed, but the stored order does. Without the refusal the
    // 24 units would return twice and the stock would be 148.
    EXPECT_EQ(failureKey([&] { await(CommandeTrash::moveToTrash(seenBefore, till())); }), QStringLiteral("order_already_in_trash"));
    EXPECT_EQ(stock(), 124);
}

TEST_F(CommandeTrashTest, RefusedCommitFailsWithItsTag) {
    struct Case {
        Map extra;
        QString tag;
        bool restore;
    };
    // The user gets the same key for all three, so the tag kept by the write guard is what tells
    // which operation failed.
    const Case cases[] = {{Map{}, "moveToTrash", false},
                          {Map{{"pro_format", true}}, "moveToTrash.simple", false},
                          {Map{{"trashed", true}}, "restoreFromTrash", true}};
    for (const auto& k : cases) {
        // The order is written before the failure is armed, and the failure is cleared at the end
        // of each round, so it hits the service's commit and not the test's own writes.
        const Commande c = stored(k.extra);
        world.faulty->failWith(FaultyClient::Kind::Commit, docdb::Error("permission-denied", "refused"));
        EXPECT_EQ(failureKey([&] { await(k.restore ? CommandeTrash::restoreFromTrash(c, till()) : CommandeTrash::moveToTrash(c, till())); }),
                  QStringLiteral("stock_batch_failed"))
            << k.tag.toStdString();
        EXPECT_EQ(world.guard().lastWriteError(), k.tag);
        world.faulty->clearFailure(FaultyClient::Kind::Commit);
    }
    EXPECT_EQ(stock(), 100);
}

TEST_F(CommandeTrashTest, RightsAreCheckedInTheService) {
    signIn(makeUser("U3", "Kadi", RoleNames::caissier));
    // This order is dated today: a cashier may not restore even a recent one.
    EXPECT_EQ(failureKey([&] { await(CommandeTrash::restoreFromTrash(stored(Map{{"trashed", true}}), till())); }),
              QStringLiteral("access_denied"));
    // Past the shop's delay (2,400 hours) an order may only be trashed with the cancel right.
    const Commande old = stored(Map{{"date_commande", Value(docdb::Timestamp::fromDateTime(now.addDays(-200)))}});
    EXPECT_EQ(failureKey([&] { await(CommandeTrash::moveToTrash(old, till())); }), QStringLiteral("access_denied"));
    EXPECT_EQ(stock(), 100);
}
