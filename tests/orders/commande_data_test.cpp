/*
 * Checks stored orders from the query to the rules applied after it: filters, look-ups, creation,
 * the right to change old orders, discount shares and storefront fields. A filter set is split in
 * two: serverFilter() names the part the query asks for, and matchesClientFilters() tests the rest
 * on the documents returned. put() writes dated orders directly, while the creation test goes
 * through Commande::create() with a signed-in user. The fixture's dates hang on one reading of the
 * test clock, so day limits and newest-first order are predictable.
 */
#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "foundation/dates.h"
#include "orders/commande.h"
#include "orders/order_filters.h"
#include "orders_fixture.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "support/session_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace orders_fixture;

namespace {

class CommandeDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        useSession(world);
        // The application's declarations, so that every query here must run on them.
        declareApplicationIndexes(*world.local);
        shop = Boutique::fromJson("b1", shopCopy());
    }
    // A role of a user with a personal code; none: the owner, who may do everything.
    void signIn(const QString& role) {
        // The id stays u1 for every role, so the cashier look-up can match orders by it.
        Map user{{"nom", "Awa"}};
        if (!role.isEmpty()) user.insert("code", "1234"), user.insert("role", role);
        LocalSession::setSessionUser(world.kv(), Utilisateur::fromJson("u1", user));
    }
    // Bypasses create(), so a test can choose the id, the date and the stored search terms itself.
    void put(const QString& id, const QDateTime& at, const Map& extra) {
        await(world.db().collection("commandes").doc(id).set(datedOrder(at, extra)));
    }
    QStringList ids(const docdb::Query& q, const OrderFilters& f = {}, bool open = false) {
        QStringList out;
        const docdb::QuerySnapshot snap = await(q.get());
        for (const auto& doc : snap.docs()) {
            // Tested as the list tests it, on the stored order, before anything builds it whole.
            const bool passes = f.matchesClientFilters(doc, open);
            EXPECT_EQ(passes, f.matchesClientFilters(doc.data(), open)) << doc.id().toStdString();
            // Without client-side filters the server's answer is kept whole, even where passes is
            // false; a test of the remaining exclusions has to call matchesClientFilters() itself.
            if (!f.hasClientSideOrderFilters() || passes) out << doc.id();
        }
        return out;
    }
    static void spin(std::source_location at = std::source_location::current()) { settlePosted(at); }

    TestWorld world;
    const LocalSessionUserSource& session = world.session();
    Boutique shop;
    // Members are initialised in this order: the clock comes from world, and todayOnly below from
    // today.
    const QDateTime today = world.clock.now();
    const std::pair<QDate, QDate> todayOnly{today.date(), today.date()};
};

TEST_F(CommandeDataTest, TermAndCustomerQueryByTermOverAllDays) {
    const Array terms{"c", "c-", "c-0"};
    put("old", today.addDays(-40), {{"search_terme", terms}, {"client", Map{{"id", "k1"}}}});
    put("other", today, {{"search_terme", terms}, {"client", Map{{"id", "k2"}}}});
    put("unrelated", today, {{"client", Map{{"id", "k1"}}}});
    OrderFilters f;
    f.terme = "C-0";
    f.client = "k1";
    EXPECT_EQ(f.serverFilter(), OrderFilters::Server::terme);
    EXPECT_TRUE(f.hasClientSideOrderFilters());
    // The order old is found though it lies 40 days outside todayOnly, since a term drops the day
    // limits. The customer check on the client then removes other, and unrelated has no term to
    // match.
    EXPECT_EQ(ids(Commande::get(world.db(), shop, todayOnly, false, f), f), QStringList({"old"}));
    // The customer alone is a server filter bounded by the days.
    OrderFilters byClient;
    byClient.client = "k1";
    EXPECT_FALSE(byClient.hasClientSideOrderFilters());
    // The days count again here: old has the same customer but is left out.
    EXPECT_EQ(ids(Commande::get(world.db(), shop, todayOnly, false, byClient)), QStringList({"unrelated"}));
}

TEST_F(CommandeDataTest, FiltersTheServerCannotAskForAreCheckedOnTheClient) {
    // Each order is 60 seconds older than the one before, so the expected lists follow newest
    // first.
    put("gros", today, {{"commande_en_gros", true}});
    put("detail", today.addSecs(-60), {});
    put("archived", today.addSecs(-120), {{"currency_archive_id", "a1"}});
    put("proforma", today.addSecs(-180), {{"pro_format", true}});
    put("table", today.addSecs(-240), {{"pro_format", true}, {"restaurant", true}});
    OrderFilters retail;
    // False has no server filter, so the query brings the day's orders and the client keeps the
    // retail one; true below can be asked of the server.
    retail.commandeEnGros = false;
    EXPECT_EQ(retail.serverFilter(), OrderFilters::Server::none);
    EXPECT_TRUE(retail.hasClientSideOrderFilters());
    EXPECT_EQ(ids(Commande::get(world.db(), shop, todayOnly, false, retail), retail), QStringList({"detail"}));
    OrderFilters wholesale;
    wholesale.commandeEnGros = true;
    EXPECT_FALSE(wholesale.hasClientSideOrderFilters());
    EXPECT_EQ(ids(Commande::get(world.db(), shop, todayOnly, false, wholesale)), QStringList({"gros"}));
    // Open restaurant orders join the list; other pro-formas and archived orders do not.
    OrderFilters none;
    // Calls the filter directly because ids() would ignore its answer when no client-side filter
    // is set. The true passed to both the query and the filter lets table in; proforma, lacking
    // restaurant, stays out.
    QStringList open;
    const docdb::QuerySnapshot snap = await(Commande::get(world.db(), shop, todayOnly, false, none, true).get());
    for (const auto& doc : snap.docs()) {
        const bool passes = none.matchesClientFilters(doc, true);
        EXPECT_EQ(passes, none.matchesClientFilters(doc.data(), true)) << doc.id().toStdString();
        if (passes) open << doc.id();
    }
    EXPECT_EQ(open, QStringList({"gros", "detail", "table"}));
}

TEST_F(CommandeDataTest, OtherListsAndLookUps) {
    put("t1", today, {{"trashed", true}, {"search_terme", Array{"c"}}});
    put("c2", today, {{"credit", 500}, {"numero_commande", "N-2"}, {"caissier", Map{{"id", "u1"}}}});
    put("c3", today.addDays(-3), {{"reduction", 200}, {"produits", Array{"p9"}}, {"methodes", Array{"Cash"}}});
    EXPECT_EQ(ids(Commande::getTrashed(world.db(), shop, false, todayOnly, "C")), QStringList({"t1"}));
    OrderFilters credit;
    credit.credit = true;
    EXPECT_EQ(ids(Commande::get(world.db(), shop, todayOnly, false, credit)), QStringList({"c2"}));
    OrderFilters byProduct;
    byProduct.produit = "p9";
    // c3 is three days old: today's range misses it, and no range at all finds it.
    EXPECT_TRUE(ids(Commande::get(world.db(), shop, todayOnly, false, byProduct)).isEmpty());
    EXPECT_EQ(ids(Commande::get(world.db(), shop, std::nullopt, false, byProduct)), QStringList({"c3"}));
    const auto found = await(Commande::getByCommandNumber(world.db(), world.clock, shop, "N-2"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "c2");
    signIn("Caissier");
    const QList<Commande> mine = await(Commande::getByCaissier(world.db(), world.clock, session.user(), shop, today.date()));
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine.front().id, "c2");
    EXPECT_FALSE(await(Commande::find(world.db(), world.clock, "nope")));
}

// Earlier builds drew numbers that two tills could repeat: a look-up by number finds the
// order it was asked for, else the latest of them, never an arbitrary one.
TEST_F(CommandeDataTest, LookUpByANumberTwoOldOrdersShare) {
    put("later", today, {{"numero_commande", "4226011510000"}});
    put("earlier", today.addSecs(-3600), {{"numero_commande", "4226011510000"}});
    // The newest of the three belongs to shop b2, so it would win if the look-up ignored the shop.
    put("elsewhere", today.addSecs(60), {{"numero_commande", "4226011510000"}, {"boutique", shopCopy({{"id", "b2"}})}});
    struct Case {
        QString id;
        QString expected;
    };
    // An id that carries the number is preferred; an empty or unknown id falls back to the latest
    // order of this shop.
    for (const Case& c : std::vector<Case>{{"earlier", "earlier"}, {"later", "later"}, {"", "later"}, {"gone", "later"}}) {
        const auto found = await(Commande::getByCommandNumber(world.db(), world.clock, shop, "4226011510000", c.id));
        ASSERT_TRUE(found) << c.id.toStdString();
        EXPECT_EQ(found->id, c.expected) << c.id.toStdString();
    }
}

TEST_F(CommandeDataTest, CreateAndUpdateKeepTheProfitCurrent) {
    signIn("Caissier");
    Map m = order({line("p1", 2, 1500, 1000)}, {{"trashed", true}, {"numero_commande", "AB1"}});
    const docdb::DocumentReference ref = Commande::create(world.db(), world.guard(), session, world.clock, m);
    spin();
    const auto created = await(Commande::find(world.db(), world.clock, ref.id()));
    ASSERT_TRUE(created);
    const Map stored = await(ref.get()).data();
    // 2 x (1500 - 1000) = 1000, worked out on creation, which also keeps the given trashed flag.
    EXPECT_EQ(stored.value("benefice"), Value(1000));
    EXPECT_EQ(stored.value("trashed"), Value(true));
    EXPECT_EQ(stored.value("search_terme"), Value(Array{"a", "ab", "ab1"}));
    EXPECT_EQ(stored.value("utilisateur").toMap().value("id"), Value("u1"));
    // Written as the ledger writes a change of the order: the patch with its fresh profit.
    await(ref.update(created->updatePatch(world.clock, session.user(), Map{{"reduction", 400}})));
    spin();
    // The discount of 400 comes off the profit of 1000. Updating reduction without updatePatch()
    // would leave the old benefice in place.
    EXPECT_EQ(await(ref.get()).data().value("benefice"), Value(600));
    EXPECT_THROW(Commande::create(world.db(), world.guard(), session, world.clock, Map{{"numero_commande", "X"}}), dorvik::Error);
}

TEST_F(CommandeDataTest, OldOrdersNeedTheRightToCancel) {
    struct Case {
        qint64 hours;
        QString role;
        bool proFormat, allowed;
    };
    // The limit is 2400 hours, which is 100 days, and an order of exactly that age is already too
    // old for a Caissier. An owner is not bound by it, nor is a pro-forma order.
    const Case cases[] = {
        {2399, "Caissier", false, true},      {2400, "Caissier", false, false},
        {2400, "", false, true}, {9000, "Caissier", true, true},
    };
    for (const Case& k : cases) {
        signIn(k.role);
        const Commande c = Commande::fromJson(
            "c", order({}, {{"date_commande", Value(today.addSecs(-k.hours * 3600))}, {"pro_format", k.proFormat}}), world.clock);
        EXPECT_EQ(c.canDeleteOrEdit(world.clock.now(), session.user(), session.roles()), k.allowed) << k.hours << " " << k.role.toStdString();
    }
    // An order built from a date alone throws instead of counting as refused.
    EXPECT_THROW(Commande::fromJson("c", Map{{"date_commande", Value(today)}}, world.clock).canDeleteOrEdit(world.clock.now(), session.user(), session.roles()), dorvik::Error);
}

TEST(CommandeRules, DiscountSharesAndStorefrontFields) {
    TestWorld world;
    const Commande c = Commande::fromJson("c", order({line("p1", 2, 1500, 0), line("p2", 1, 1000, 0)}, {{"reduction", 1000}}), world.clock);
    // The lines make 3000 + 1000 = 4000, so 1000 off costs p1 750 and p2 250. A product not in the
    // order gives 0.
    EXPECT_EQ(c.repartirRemise("p1"), 2250);
    EXPECT_EQ(c.repartirRemise("p2"), 750);
    EXPECT_EQ(c.repartirRemise("p3"), 0);
    // Two packagings of one product: each line keeps its own share, the per-product form the first's.
    const Commande two = Commande::fromJson(
        "c2", order({line("p1", 1, 6000, 0), line("p1", 2, 2000, 0)}, {{"reduction", 1000}}), world.clock);
    // 6000 and 4000 carry 600 and 400 of the discount.
    EXPECT_EQ(two.repartirRemiseParLigne(), (std::vector<qint64>{5400, 3600}));
    EXPECT_EQ(two.repartirRemise("p1"), 5400);
    // Lines summing below 1 keep their amounts whole.
    EXPECT_EQ(Commande::fromJson("c3", order({line("p1", 1, 0, 0)}, {{"reduction", 500}}), world.clock).repartirRemiseParLigne(),
              (std::vector<qint64>{0}));

    // Null values matter here: a null at the top, payment_status, is carried over as a key, while
    // a null inside the client, ville, is not.
    const Map stored{{"source", "storefront"},  {"livreur_id", "l-old"}, {"payment_status", Value()},
                     {"mode_retrait", "livraison"}, {"client", Map{{"id", "k1"}, {"email", "a@b.c"}, {"ville", Value()}}}};
    Map replacement{{"livreur_id", "l-new"}, {"client", Map{{"id", "k1"}, {"email", Value()}}}};
    Commande::preserveStorefrontFields(stored, replacement);
    // A value in the replacement wins; a null one, like the client's email, is filled from the
    // stored order.
    EXPECT_EQ(replacement.value("livreur_id"), Value("l-new"));
    EXPECT_EQ(replacement.value("vitrine"), Value(true));
    EXPECT_EQ(replacement.value("source"), Value("storefront"));
    EXPECT_TRUE(replacement.contains("payment_status"));
    EXPECT_EQ(replacement.value("mode_retrait"), Value("livraison"));
    const Map client = replacement.value("client").toMap();
    EXPECT_EQ(client.value("email"), Value("a@b.c"));
    EXPECT_FALSE(client.contains("ville"));
    EXPECT_EQ(client.value("vitrine"), Value(true));
    Map untouched{{"livreur_id", "x"}};
    // An empty stored map leaves the replacement as it is, without even the vitrine flag.
    Commande::preserveStorefrontFields(Map{}, untouched);
    EXPECT_EQ(untouched, (Map{{"livreur_id", "x"}}));
}

}  // namespace
