/*
 * Runs ClientPageState through ClientPageWorld: view choice, search, filters, strip figures,
 * saving, deleting, rights and the routes it opens. The list hangs on the refresh key: a search or
 * a renewal changes it, which restarts the list, and the figures are loaded again with it. The
 * tests therefore write documents, build the page, change something, and settle before reading the
 * rows. Two tests set the shared locale to English and restore it before they end.
 */
#include "client_page_fixture.h"
#include "customers/client_compte_args.h"
#include "customers/client_page_rules.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "shell/shell_routes.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;
namespace F = ClientPageRules::Filter;

TEST(ClientPageState, TheViewTypeIsReadAndWrittenUnderItsKey) {
    ClientPageWorld w;
    // Nothing is stored yet, so the table is the default. The stored value is read when a page is
    // built, hence the second page below.
    EXPECT_TRUE(w.page()->isTableView());
    TestWorld::kv().write(LocalKeys::viewTypeClient, QStringLiteral("grid"));
    auto s = w.page();
    EXPECT_FALSE(s->isTableView());
    s->toggleView();
    EXPECT_TRUE(s->isTableView());
    EXPECT_EQ(TestWorld::kv().read(LocalKeys::viewTypeClient).toString(), "table");
}

TEST(ClientPageState, APhoneLayoutKeepsTheCardsUntilTheSwitchIsUsed) {
    ClientPageWorld w;
    auto s = w.page();
    s->layoutFor(true);
    EXPECT_FALSE(s->isTableView());
    s->layoutFor(false);
    EXPECT_FALSE(s->isTableView()) << "widened again, still the cards";
    EXPECT_TRUE(TestWorld::kv().read(LocalKeys::viewTypeClient).isNull()) << "the stored choice is untouched";
    s->toggleView();
    EXPECT_TRUE(s->isTableView());
}

TEST(ClientPageState, ASearchIsLookedUpInLowerCaseAndRestartsTheList) {
    ClientPageWorld w;
    w.putClient("c1", "Mariama");
    w.putClient("c2", "Fanta");
    auto s = w.page();
    EXPECT_EQ(w.shownNames(*s), (QStringList{"Fanta", "Mariama"}));
    const QString before = s->refreshKey();
    s->setSearchText("MAR");
    EXPECT_NE(s->refreshKey(), before);
    w.settle();
    // The text is kept as typed, while the lookup uses mar, one of the stored lower-case prefixes.
    EXPECT_EQ(*s->searchText(), "MAR");
    EXPECT_EQ(w.shownNames(*s), (QStringList{"Mariama"}));
    s->setSearchText("");
    w.settle();
    EXPECT_EQ(w.shownNames(*s).size(), 2);
}

TEST(ClientPageState, TheCreditFilterFindsDebtorsBeyondTheFirstPage) {
    ClientPageWorld w;
    for (int i = 0; i < 25; ++i) w.putClient(QString("c%1").arg(i, 2, 10, QChar('0')), QString("Client %1").arg(i));
    // Three debtors, none of them among the first ten the query gives.
    const auto sorted = [&] {
        QStringList ids;
        // The order is asked from the directory's own query rather than assumed from the ids, so
        // the debtors can be placed by position.
        const docdb::QuerySnapshot all = await(CustomerDirectory(w.session, w.db(), w.world().guard()).paginate(w.shop).get());
        for (const auto& d : all.docs()) ids << d.id();
        return ids;
    }();
    // Counting from 0, positions 12 and 18 lie in the second ten and 24 in the third, so the
    // filter has to read on past a first ten without a match.
    for (int k : {12, 18, 24}) w.putOrder("o" + sorted[k], sorted[k], Value(1000));
    auto s = w.page();
    s->setClientFilter(F::credit);
    w.settle(80);
    EXPECT_EQ(s->list()->rowCount(), 3);
    EXPECT_EQ(s->creditOf(s->list()->document(0).id()), (CustomerCreditInfo{1000, 1}));
}

TEST(ClientPageState, TheBalanceFilterWithAccountsOffEndsInTheEmptyState) {
    ClientPageWorld w;
    w.shop.compteClient = false;
    // Each of the 25 has a balance of 5000, so it is the switched-off accounts that hide them. The
    // page must read to the end and say empty instead of waiting for a match.
    for (int i = 0; i < 25; ++i) w.putClient(QString("c%1").arg(i), "Awa", 0, 5000);
    auto s = w.page();
    s->setClientFilter(F::solde);
    w.settle(80);
    EXPECT_EQ(s->list()->rowCount(), 0);
    EXPECT_EQ(s->list()->status(), QueryListModel::Status::empty);
}

// The strip's figures are summed from the index rows once the list's first page is in, at the
// opening and after a renewed key, and are those of the shop's customers alone.
TEST(ClientPageState, TheFiguresComeAfterTheFirstPage) {
    AppTranslations::setLocale(AppTranslations::englishLocale);
    ClientPageWorld w;
    w.putClient("c1", "Mariama", 1000, 2000);
    w.putClient("c2", "Fanta", 300, 700);
    w.putClient("c9", "Autre", 9999, 9999, "b2");
    w.putOrder("o1", "c2", Value(1500));
    const qint64 before = w.world().local->aggregatesFromIndexRows();
    // Built directly, because page() would settle and the loading state would be over.
    auto s = std::make_unique<ClientPageState>(w.shop, false, w.nav, w.sources());
    EXPECT_TRUE(s->statsLoading());
    EXPECT_EQ(w.world().local->aggregatesFromIndexRows(), before) << "nothing summed before the list has answered";
    for (int round = 0; round < 2; ++round) {
        w.settle();
        EXPECT_EQ(s->list()->rowCount(), 2);
        ASSERT_TRUE(s->stats()) << round;
        QStringList values;
        for (const StatCardItem& c : *s->stats()) values << c.value;
        // c1 and c2 give 2 customers, 1500 of credit from o1, 2000 + 700 of balance and 1000 + 300
        // of bon. c9 belongs to b2 and its 9999 must not show.
        EXPECT_EQ(values, (QStringList{"2", "1 500 FG", "2 700 FG", "1 300 FG"})) << round;
        // The counter grows by one per load: 1 after the opening, 2 after the renewed key.
        EXPECT_EQ(w.world().local->aggregatesFromIndexRows() - before, round + 1);
        s->renewRefreshKey();
        EXPECT_TRUE(s->statsLoading());
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST(ClientPageState, TheFiguresFollowTheLatestLoad) {
    TestWorld::Options o;
    o.faulty = true;
    ClientPageWorld w(o);
    w.putClient("c1", "Mariama");
    w.putClient("c2", "Fanta");
    auto s = w.page();
    ASSERT_TRUE(s->stats());
    EXPECT_EQ((*s->stats())[0].value, "2");
    // The older load is slow; the newer, with the search, answers first.
    w.world().faulty->setLatency(docdb::FaultyClient::Kind::QueryRead, 2000);
    s->renewRefreshKey();
    EXPECT_TRUE(s->statsLoading());
    EXPECT_FALSE(s->stats());
    // The slow load is already on its way with its latency of 2000; what starts from here answers
    // without delay.
    w.world().faulty->setLatency(docdb::FaultyClient::Kind::QueryRead, 0);
    s->setSearchText("mar");
    // 100 rounds of 50 move the clock by 5000, past the slow answer due at 2000. If that late
    // answer were taken, the figure would be 2 instead of 1.
    w.settle(100);
    ASSERT_TRUE(s->stats());
    EXPECT_EQ((*s->stats())[0].value, "1");
}

TEST(ClientPageState, TwoAddsInARowAndAnEditThatKeepsTheBalances) {
    ClientPageWorld w;
    auto s = w.page();
    const auto a = await(s->save(std::nullopt, Map{{"nom", "Awa"}, {"telephone", "620"}, {"adresse", ""}}));
    EXPECT_TRUE(a.ok);
    const auto b = await(s->save(std::nullopt, Map{{"nom", "Binta"}, {"telephone", "621"}, {"adresse", "Kaloum"}}));
    EXPECT_TRUE(b.ok);
    EXPECT_EQ(b.message, AppTranslations::tr("client_added_successfully"));
    w.settle();
    EXPECT_EQ(w.shownNames(*s), (QStringList{"Awa", "Binta"}));

    w.putClient("c1", "Mariama", 1500, 3000);
    // m carries no balances while the document has 1500 and 3000, so the edit must write the
    // form's fields and leave the two amounts as stored.
    Customer m;
    m.id = "c1";
    m.nom = "Mariama";
    const auto e = await(s->save(m, Map{{"nom", "Mariama Camara"}, {"telephone", "622"}, {"adresse", "Ratoma"}}));
    EXPECT_TRUE(e.ok);
    w.settle();
    const Map stored = await(w.db().doc("clients/c1").get()).data();
    EXPECT_EQ(stored.value("nom").toString(), "Mariama Camara");
    EXPECT_EQ(stored.value("carte_reduction").toInt(), 1500);
    EXPECT_EQ(stored.value("solde_compte").toInt(), 3000);
}

TEST(ClientPageState, ARefusedSaveSaysWhyAndWritesNothing) {
    ClientPageWorld w;
    auto s = w.page();
    // Signed in after the page was built: the right is checked when saving, not once at opening.
    w.catalogue.signInAs(QStringLiteral("Collaborateur"));
    const auto out = await(s->save(std::nullopt, Map{{"nom", "Awa"}, {"telephone", "620"}}));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, AppTranslations::tr("action_not_permitted"));
    w.settle();
    EXPECT_EQ(s->list()->rowCount(), 0);
}

TEST(ClientPageState, DeletionsClearTheSelectionAndSayItInTheirOwnWords) {
    ClientPageWorld w;
    w.putClient("c1", "Awa");
    w.putClient("c2", "Binta");
    w.putOrder("o1", "c1", Value(500));
    auto s = w.page();
    // In English the two deletions can be told apart: with true the words are fixed French ones,
    // with false they are translated.
    AppTranslations::setLocale(AppTranslations::englishLocale);
    Customer awa;
    awa.id = "c1";
    awa.nom = "Awa";
    s->select(awa);
    const auto row = s->deleteClient(awa, true);
    EXPECT_EQ(row.message, "Client supprimé avec succès");
    EXPECT_EQ(row.title, "Succès");
    EXPECT_FALSE(s->selectedClient());
    Customer binta;
    binta.id = "c2";
    const auto card = s->deleteClient(binta, false);
    EXPECT_EQ(card.message, "Customer deleted successfully");
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    // The messages and the cleared selection come back at once; the removal is looked for after
    // settling.
    w.settle();
    EXPECT_FALSE(await(w.db().doc("clients/c1").get()).exists());
    EXPECT_TRUE(await(w.db().doc("commandes/o1").get()).exists()) << "the customer's orders stay";
}

TEST(ClientPageState, WithoutTheRightToAddThereIsNoAddAndNoImport) {
    ClientPageWorld w;
    auto s = w.page();
    EXPECT_TRUE(s->mayAdd());
    EXPECT_TRUE(s->mayImport());
    w.catalogue.signInAs(QStringLiteral("Collaborateur"));
    EXPECT_FALSE(s->mayAdd());
    EXPECT_FALSE(s->mayImport());
    EXPECT_FALSE(s->mayDelete());
}

TEST(ClientPageState, TheSmsCampaignOpensItsRouteOrSaysWhatItNeeds) {
    ClientPageWorld w;
    auto s = w.page();
    EXPECT_FALSE(s->smsCampaignReady());
    // Without a sender nothing opens, and the answer names the setting to fill in.
    const std::optional<QString> needed = s->openSmsCampaign();
    ASSERT_TRUE(needed);
    EXPECT_EQ(*needed, AppTranslations::tr("sms_campaign_needs_sender"));
    EXPECT_TRUE(needed->contains(AppTranslations::tr("nimba_sms_settings"))) << needed->toStdString();
    EXPECT_TRUE(w.nav.pushed.empty());
    w.shop.senderName = QString();
    auto t = w.page();
    EXPECT_TRUE(t->smsCampaignReady());
    EXPECT_EQ(t->openSmsCampaign(), std::nullopt);
    ASSERT_EQ(w.nav.pushed.size(), 1);
    EXPECT_EQ(w.nav.pushed[0].first, ModuleRoutes::smsCampaign);
}

TEST(ClientPageState, TheAccountPageSelectsTheCustomerAndItsUpdateReplacesIt) {
    ClientPageWorld w;
    auto s = w.page();
    Customer awa;
    awa.id = "c1";
    awa.nom = "Awa";
    const QString key = s->refreshKey();
    // The recording navigator returns at once, so the account page counts as closed and the await
    // ends.
    await(s->openClientCompte(awa));
    EXPECT_EQ(s->selectedClient()->id, "c1");
    EXPECT_NE(s->refreshKey(), key) << "the list restarts once the page has closed";
    awa.soldeCompte = 7000;
    // Same id, so the update takes the place of the selected customer, balance included.
    s->onCompteClientUpdated(awa);
    EXPECT_EQ(s->selectedClient()->soldeCompte, 7000);
}
