/*
 * Checks how the customer statistics are worked out and which cards show them. The tests that need
 * data fill a ClientPageWorld with customers, build a CustomerDirectory on its database and await
 * load or a count; the others call static functions on plain numbers. WatchedClient can sit
 * between the directory and the engine to switch local sums off, so one set of customers is
 * totalled along both routes and must give the same figures. The engine's aggregatesFromIndexRows
 * counter is read before and after a call, and the difference is what counts.
 */
#include "client_page_fixture.h"
#include "customers/client_statistiques.h"
#include "docdb/forwarding_client.h"
#include "foundation/app_translations.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {
QStringList titles(const std::vector<StatCardItem>& cards) {
    QStringList out;
    for (const auto& c : cards) out << c.titre;
    return out;
}

// The device's engine, watched: the customer queries it is asked, and whether it says it sums
// from its own file (the embedded engine does; a client that does not makes the figures come
// from the customers read).
class WatchedClient : public docdb::ForwardingClient {
public:
    WatchedClient(std::shared_ptr<docdb::Client> inner, bool sums) : ForwardingClient(std::move(inner)), sums_(sums) {}
    QCoro::Task<docdb::QuerySnapshot> getQuery(docdb::QuerySpec query, docdb::Source source) override {
        // The path is looked at before the next line moves the query away. Reads of other
        // collections pass through uncounted.
        if (query.collectionPath == "clients") ++customerQueries;
        return ForwardingClient::getQuery(std::move(query), source);
    }
    // The flag can switch local sums off, but cannot claim them for an inner client that does not
    // offer them.
    bool answersAggregatesLocally() const override { return sums_ && inner_->answersAggregatesLocally(); }
    int customerQueries = 0;

private:
    bool sums_;
};
}  // namespace

TEST(ClientStatistiques, AnAggregateOfZeroAgainstDocumentsReadIsNotBelieved) {
    // A zero gives way to the number of documents read, as a missing aggregate does. A non-zero
    // aggregate wins even when it differs from that number: 5 against 3 gives 5.
    EXPECT_EQ(ClientStatistiques::countOf(0, 3), 3);
    EXPECT_EQ(ClientStatistiques::countOf(std::nullopt, 3), 3);
    EXPECT_EQ(ClientStatistiques::countOf(5, 3), 5);
    EXPECT_EQ(ClientStatistiques::countOf(0, 0), 0);
}

TEST(ClientStatistiques, ASearchNarrowsTheCustomersButNotTheCredit) {
    ClientPageWorld w;
    // The first amount ends up in bons and the second in soldes: over c1 to c3 that is 1000 + 500
    // + 300 = 1800 and 2000 + 0 + 700 = 2700. c9 belongs to b2 and stays out.
    w.putClient("c1", "Mariama", 1000, 2000);
    w.putClient("c2", "Mamadou", 500, 0);
    w.putClient("c3", "Fanta", 300, 700);
    w.putClient("c9", "Autre", 9999, 9999, "b2");
    w.putOrder("o1", "c3", Value(1234.6));
    const CustomerDirectory dir(w.session, w.db(), w.world().guard());
    const auto all = await(ClientStatistiques::load(dir, w.shop, std::nullopt));
    EXPECT_EQ(all.count, 3);
    EXPECT_EQ(all.soldes, 2700);
    EXPECT_EQ(all.bons, 1800);
    EXPECT_EQ(all.remainingCredit, 1235);
    // The search ignores case: it finds Mariama and Mamadou, so soldes is 2000 + 0 and bons 1000 +
    // 500. The credit stays at 1234.6 rounded to 1235, although that order is Fanta's.
    const auto ma = await(ClientStatistiques::load(dir, w.shop, QString("ma")));
    EXPECT_EQ(ma.count, 2);
    EXPECT_EQ(ma.soldes, 2000);
    EXPECT_EQ(ma.bons, 1500);
    EXPECT_EQ(ma.remainingCredit, 1235);
}

// The shop's figures, from the index rows and from the customers read, on the same customers:
// another shop's, a deleted one, one that never had a balance and a credit order beside them.
TEST(ClientStatistiques, TheShopsFiguresFromTheIndexRowsAreThoseOfTheCustomersRead) {
    ClientPageWorld w;
    w.putClient("c1", "Mariama", 1000, 2000);
    w.putClient("c2", "Mamadou", 500, 0);
    w.putClient("c3", "Fanta", 300, 700);
    // Negative amounts are added as they are, not floored at zero: soldes becomes 2700 - 50 = 2650
    // and bons 1800 - 200 = 1600.
    w.putClient("c4", "Kadiatou", -200, -50);
    w.putClient("c8", "Parti", 7777, 7777);
    await(w.db().doc("clients/c8").remove());
    w.putClient("c9", "Autre", 9999, 9999, "b2");
    // c5 has no balance fields, so it adds nothing to the sums but is still counted: c1 to c5 make
    // 5.
    await(w.db().doc("clients/c5").set(Map{{"nom", "Nouveau"}, {"boutique", Map{{"id", "b1"}}}}));
    w.putOrder("o1", "c3", Value(1234.6));
    struct Case {
        bool sums;
        int customerQueries;
    };
    for (const Case& c : {Case{true, 0}, Case{false, 1}}) {
        auto client = std::make_shared<WatchedClient>(w.db().client(), c.sums);
        const CustomerDirectory dir(w.session, docdb::Database(client), w.world().guard());
        const qint64 before = w.world().local->aggregatesFromIndexRows();
        const auto f = await(ClientStatistiques::load(dir, w.shop, std::nullopt));
        EXPECT_EQ(f.count, 5) << c.sums;
        EXPECT_EQ(f.soldes, 2650) << c.sums;
        EXPECT_EQ(f.bons, 1600) << c.sums;
        EXPECT_EQ(f.remainingCredit, 1235) << c.sums;
        EXPECT_EQ(client->customerQueries, c.customerQueries) << c.sums;
        if (c.sums) {
            EXPECT_EQ(w.world().local->aggregatesFromIndexRows() - before, 1);
        }
    }
}

TEST(ClientStatistiques, TheCountIsReadFromTheIndexRows) {
    ClientPageWorld w;
    w.putClient("c1", "Mariama");
    w.putClient("c2", "Mamadou");
    const CustomerDirectory dir(w.session, w.db(), w.world().guard());
    for (const std::optional<QString>& search : {std::optional<QString>(), std::optional<QString>("mar")}) {
        const qint64 before = w.world().local->aggregatesFromIndexRows();
        const docdb::AggregateSnapshot a = await(dir.paginate(w.shop, search).count());
        EXPECT_EQ(w.world().local->aggregatesFromIndexRows() - before, 1) << search.value_or("-").toStdString();
        EXPECT_EQ(a.count(), search ? 1 : 2);
    }
}

TEST(ClientStatistiques, TheAccountBalancesShowOnlyWithAccountsOn) {
    AppTranslations::setLocale(AppTranslations::englishLocale);
    Boutique shop;
    shop.devise = "GNF";
    shop.compteClient = true;
    const ClientStatistiques::Figures f{3, 1235, 2700, 1800};
    const auto on = ClientStatistiques::cards(f, shop);
    EXPECT_EQ(titles(on), (QStringList{"Total customers", "Remaining credit", "Account balance", "Vouchers"}));
    EXPECT_EQ(on[1].value, "1 235 FG");
    EXPECT_EQ(on[0].color, 0xFF0B8E36u);
    shop.compteClient = false;
    EXPECT_EQ(titles(ClientStatistiques::cards(f, shop)), (QStringList{"Total customers", "Remaining credit", "Vouchers"}));
    // The locale is set through a static call and would outlast this test, so the fallback is put
    // back for those that follow.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}
