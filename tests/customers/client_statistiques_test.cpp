#include "client_page_fixture.h"
#include "customers/client_statistiques.h"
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
}  // namespace

TEST(ClientStatistiques, AnAggregateOfZeroAgainstDocumentsReadIsNotBelieved) {
    EXPECT_EQ(ClientStatistiques::countOf(0, 3), 3);
    EXPECT_EQ(ClientStatistiques::countOf(std::nullopt, 3), 3);
    EXPECT_EQ(ClientStatistiques::countOf(5, 3), 5);
    EXPECT_EQ(ClientStatistiques::countOf(0, 0), 0);
}

TEST(ClientStatistiques, ASearchNarrowsTheCustomersButNotTheCredit) {
    ClientPageWorld w;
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
    const auto ma = await(ClientStatistiques::load(dir, w.shop, QString("ma")));
    EXPECT_EQ(ma.count, 2);
    EXPECT_EQ(ma.soldes, 2000);
    EXPECT_EQ(ma.bons, 1500);
    EXPECT_EQ(ma.remainingCredit, 1235);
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
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}
