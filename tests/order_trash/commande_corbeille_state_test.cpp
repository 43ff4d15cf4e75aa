/*
 * Checks what a shop's order trash lists, restores and deletes, against orders written to the test
 * world's store. Each test on stored orders puts its documents first, then builds a
 * CommandeCorbeilleState on the till of the signed-in user, and reads the result from the state's
 * list or back from the store. The state's last argument picks the kind: false for orders, true
 * for pro forma invoices. Changes arrive through the event loop, so settle() comes before the
 * stored documents or the list are looked at. The detail's totals, lines and client text are
 * static and need only a Commande.
 */
#include "order_trash/commande_corbeille_state.h"

#include "../cash/cash_world.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/query_list_model.h"
#include "order_trash/commande_trash.h"
#include "roles/default_role_permissions.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

class CommandeCorbeilleTest : public ::testing::Test {
protected:
    TestWorld world;
    CashDevice till() { return signedInTill(world); }
    Boutique shop = makeShop("B1");
    // Taken once, when the fixture is built, so ages are counted from a fixed moment even after
    // settle() has moved the clock. It must stay below world, because members are initialised in
    // the order they are declared.
    const QDateTime now = world.clock.now();

    void SetUp() override {
        declareApplicationIndexes(*world.local);
        signIn(makeUser("U1", "Awa"));
        // The restore test counts from this stock of 100.
        await(world.db().collection("produits").doc("P").set(Map{{"nom", "Riz"}, {"stock", 100}}));
    }
    // One line of 2 boxes at 1000 each, hence the total of 2000; a box holds 12 units, so the same
    // line is worth 24 units of stock. The order is in the trash unless extra says otherwise.
    Map order(const QString& numero, const QDateTime& when, Map extra = {}) {
        Map m{{"numero_commande", numero},
              {"lignes", Array{Map{{"produit", Map{{"id", "P"}, {"nom", "Riz"}, {"suivre_stock", true}, {"prix_vente", 1000}}},
                                   {"quantite", 2},
                                   {"conditionnement", Map{{"nom", "Boîte"}, {"total_unite", 12}}}}}},
              {"boutique", shop.toJson()},
              {"caissier", Map{{"id", "U1"}, {"nom", "Awa"}}},
              {"date_commande", Value(docdb::Timestamp::fromDateTime(when))},
              {"date_only", Dates::dateTimeToInt(when)},
              {"paiements", Array{}},
              {"montant_total", 2000},
              {"montant_payer", 0},
              {"affecter_stock", true},
              {"pro_format", false},
              {"search_terme", Array{numero.toLower()}},
              {"trashed", true}};
        // Goes in after the defaults so that extra wins: {"trashed", false} turns the same order
        // into a live one.
        for (const auto& [k, v] : extra) m.insert(k, v);
        return m;
    }
    void put(const QString& id, const Map& m) { await(world.db().collection("commandes").doc(id).set(m)); }
    bool exists(const QString& id) { return await(world.db().doc("commandes/" + id).get()).exists(); }
    void settle() {
        for (int i = 0; i < 10; ++i) {
            world.clock.advance(100);
            QCoreApplication::processEvents();
        }
    }
    QStringList listed(const CommandeCorbeilleState& s) {
        settle();
        QStringList out;
        for (int i = 0; i < s.orders()->rowCount(); ++i) out << s.orders()->data(s.orders()->index(i), Qt::DisplayRole).toString();
        // Sorted so that the tests compare which orders are listed and don't depend on the order
        // of the rows.
        out.sort();
        return out;
    }
};

TEST_F(CommandeCorbeilleTest, TheFirstListCoversThirtyDaysAndShowAllTheRest) {
    put("a", order("N1", now));
    // Thirty days back is the last day still listed and thirty-one the first left out, so these
    // two orders pin the limit.
    put("b", order("N2", now.addDays(-30)));
    put("c", order("N3", now.addDays(-31)));
    put("live", order("N4", now, Map{{"trashed", false}}));
    CommandeCorbeilleState s(till(), shop, false);
    EXPECT_EQ(listed(s), (QStringList{"N1", "N2"}));
    s.showAll();
    EXPECT_EQ(listed(s), (QStringList{"N1", "N2", "N3"}));
    EXPECT_EQ(s.heading(), s.title());
    s.updateDateRange(-1);  // no range: nothing moves
    EXPECT_FALSE(s.range().has_value());
    // search_terme holds "n3" in small letters, so finding "N3" needs the typed text to be matched
    // without regard to case.
    s.setSearch("N3");
    EXPECT_EQ(listed(s), (QStringList{"N3"}));
}

TEST_F(CommandeCorbeilleTest, TheHeadingShowsOneDateForOneDay) {
    CommandeCorbeilleState s(till(), shop, true);
    EXPECT_EQ(s.title(), AppTranslations::tr("trash_proforma_invoices"));
    s.setRange(std::make_pair(QDate(2026, 1, 3), QDate(2026, 1, 3)));
    EXPECT_EQ(s.heading(), s.title() + " 03/01/2026");
    s.setRange(std::make_pair(QDate(2026, 1, 3), QDate(2026, 1, 5)));
    // Moves both ends by one day and keeps the length: the 3rd to the 5th becomes the 4th to the
    // 6th.
    s.updateDateRange(1);
    EXPECT_EQ(s.heading(), s.title() + " 04/01/2026 - 06/01/2026");
}

TEST_F(CommandeCorbeilleTest, EmptyingDeletesEveryTrashedDocumentOfItsKindWhateverIsShown) {
    put("a", order("N1", now));
    put("old", order("N2", now.addDays(-90)));
    put("pf", order("P1", now, Map{{"pro_format", true}}));
    put("live", order("N4", now, Map{{"trashed", false}}));
    CommandeCorbeilleState s(till(), shop, false);
    // The search narrows the list to N1, and N2 is ninety days old, outside the first thirty. Both
    // must go all the same, while the pro forma and the live order stay.
    s.setSearch("n1");
    const auto out = await(s.emptyTrash());
    EXPECT_TRUE(out.ok);
    settle();
    EXPECT_FALSE(exists("a"));
    EXPECT_FALSE(exists("old"));
    EXPECT_TRUE(exists("pf"));
    EXPECT_TRUE(exists("live"));
}

TEST_F(CommandeCorbeilleTest, ADeletionForGoodRemovesThatOrderAlone) {
    put("a", order("N1", now));
    put("b", order("N2", now));
    CommandeCorbeilleState s(till(), shop, false);
    // The order is rebuilt from its map under the id "a". N2 differs by its id and number alone,
    // so its survival shows that the deletion keeps to one document.
    const auto out = await(s.deletePermanently(Commande::fromJson("a", order("N1", now), world.clock)));
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.message, AppTranslations::tr("order_deleted_permanently"));
    settle();
    EXPECT_FALSE(exists("a"));
    EXPECT_TRUE(exists("b"));
}

TEST_F(CommandeCorbeilleTest, WithoutTheCancelRightNothingIsRestoredDeletedOrEmptied) {
    put("a", order("N1", now));
    // Signs in over the user from SetUp, and before till() is called, so that the state is built
    // for the cashier.
    signIn(makeUser("U3", "Kadi", RoleNames::caissier));
    CommandeCorbeilleState s(till(), shop, false);
    const Commande c = Commande::fromJson("a", order("N1", now), world.clock);
    EXPECT_FALSE(s.canAct());
    for (const auto& out : {await(s.restore(c)), await(s.deletePermanently(c)), await(s.emptyTrash())}) {
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.message, AppTranslations::tr("access_denied"));
    }
    // Gives a write that should not have been made the time to land; checked at once, the order
    // might still be there for the wrong reason.
    settle();
    EXPECT_TRUE(exists("a"));
}

TEST_F(CommandeCorbeilleTest, ARestoreTakesTheStockBackOnceAndTellsTheServicesRefusal) {
    const Map m = order("N1", now);
    put("a", m);
    CommandeCorbeilleState s(till(), shop, false);
    const Commande c = Commande::fromJson("a", m, world.clock);
    EXPECT_TRUE(await(s.restore(c)).ok);
    settle();
    // The order's quantity is in boxes and the stock in units: 100 - 2 x 12 = 76.
    EXPECT_EQ(await(world.db().doc("produits/P").get()).data().value("stock").toInt(), 76);  // 2 boxes of 12
    // c is the same object as before and still says it is in the trash, so the refusal has to come
    // from the stored order, which the first restore changed.
    const auto again = await(s.restore(c));
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message, AppTranslations::tr("order_not_in_trash"));
}

TEST_F(CommandeCorbeilleTest, TheDetailShowsOnlyTheTotalsThatHoldSomething) {
    Commande bare = Commande::fromJson("a", order("N1", now), world.clock);
    QStringList keys;
    for (const auto& r : CommandeCorbeilleState::totals(bare)) keys << r.key;
    // Nothing is paid on this order of 2000 and still no remaining_to_pay row is expected: an
    // unpaid total alone doesn't bring it out. The order below, with credit set and 1000 paid,
    // does have the row.
    EXPECT_EQ(keys, (QStringList{"subtotal", "total"}));
    Commande full = Commande::fromJson("b", order("N2", now, Map{{"montant_tva", 100}, {"reduction", 50}, {"montant_payer", 1000},
                                                                {"credit", 1}}), world.clock);
    keys.clear();
    for (const auto& r : CommandeCorbeilleState::totals(full)) keys << r.key;
    EXPECT_EQ(keys, (QStringList{"subtotal", "tax", "reduction", "total", "amount_paid", "remaining_to_pay"}));

    Map broken = order("N3", now);
    // A line with no name, price or quantity must still give a row, with dashes for the missing
    // words and 0 for the amount.
    broken.insert("lignes", Array{Map{{"produit", Map{{"id", "P"}}}}});
    const auto lines = CommandeCorbeilleState::lines(Commande::fromJson("c", broken, world.clock));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].name, "—");
    EXPECT_EQ(lines[0].quantity, "—");
    EXPECT_EQ(lines[0].amount, 0);
    // 2 boxes at 1000 each: the price goes with the box, not with the 24 units inside.
    EXPECT_EQ(CommandeCorbeilleState::lines(bare)[0].amount, 2000);
    // The order names no client, so the flag alone decides which of the two words stands in.
    EXPECT_EQ(CommandeCorbeilleState::clientText(bare, true), AppTranslations::tr("anonymous"));
    EXPECT_EQ(CommandeCorbeilleState::clientText(bare, false), AppTranslations::tr("client"));
}

}  // namespace
