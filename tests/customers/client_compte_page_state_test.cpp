/*
 * Runs the customer account page state against an opened till session and stored movements, and
 * checks its totals, filters and form. The fixture stores customer c1 with a balance of 5000 and
 * hands the page two callbacks that append to updates and receipts, while a signal connection
 * fills toasts. Results arrive through the event loop and the test clock, so a test writes or
 * submits, settles, and then reads the page and these lists.
 */
#include "../cash/cash_world.h"
#include "customers/client_compte_page_state.h"
#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "support/session_world.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using docdb::FaultyClient;
using docdb::Map;
using docdb::Value;

namespace {

class ClientComptePageStateTest : public ::testing::Test {
protected:
    ClientComptePageStateTest() { useSession(world); }
    void SetUp() override {
        declareApplicationIndexes(*world.local);
        signIn(fanta);
        session = await(Caisse::openDailyCashRegister(shop, 0, till())).value_or(QString());
        settle();
        await(world.db().doc("clients/c1").set(Map{{"nom", "Awa"}, {"boutique", Map{{"id", "B1"}}}, {"solde_compte", 5000}}));
        awa.id = "c1";
        awa.nom = "Awa";
        awa.telephone = "620000001";
        awa.soldeCompte = 5000;
    }
    CashDevice till() { return signedInTill(world); }
    // Events are handled before the clock moves, so work released by one step is delivered in the
    // next round. The default 20 rounds move the clock by 20 × 100 = 2000.
    void settle(int rounds = 20) {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents();
            world.clock.advance(100);
        }
    }
    // A stored movement of Awa in the shop.
    void put(const QString& id, const char* type, qint64 montant, const QDateTime& at, const QString& note = {}) {
        // The client and boutique ids match awa and shop, which ties the movement to this page.
        // solde_apres stays 0: no test that stores movements this way looks at it.
        Map m{{"type", type}, {"montant", montant}, {"solde_apres", 0}, {"client", Map{{"id", "c1"}, {"nom", "Awa"}}},
              {"boutique", Map{{"id", "B1"}}}, {"date", Value(at)}};
        if (!note.isEmpty()) m.insert("note", note);
        await(world.db().doc("mouvements_compte_client/" + id).set(m));
    }
    // Settles before returning, so the caller gets a page whose first load and balance refresh
    // have had time to finish.
    std::unique_ptr<ClientComptePageState> page() {
        auto s = std::make_unique<ClientComptePageState>(
            till(), shop, awa, [this](const Customer& c) { updates.push_back(c); },
            [this](Boutique, MouvementCompteClient m) -> QCoro::Task<void> {
                // The co_return makes the lambda a coroutine that ends at once, so a submit
                // waiting on the receipt is not held up.
                receipts.push_back(m);
                co_return;
            });
        QObject::connect(s.get(), &ClientComptePageState::toast, [this](bool, const QString& message, const QString&) {
            toasts << message;
        });
        settle();
        return s;
    }
    QStringList ids(QAbstractItemModel* model) {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r) out << model->index(r, 0).data(QueryListModel::IdRole).toString();
        return out;
    }

    TestWorld world{TestWorld::Options{.faulty = true}};
    Utilisateur fanta = makeUser("U1", "Fanta");
    Boutique shop = makeShop("B1");
    Customer awa;
    QString session;
    std::vector<Customer> updates;
    std::vector<MouvementCompteClient> receipts;
    QStringList toasts;
};

}  // namespace

TEST_F(ClientComptePageStateTest, WithoutMovementsTheEmptyStateAndZeroTotals) {
    auto s = page();
    EXPECT_FALSE(s->loadingMovements());
    EXPECT_EQ(s->emptyKey(), "compte_client_no_movements");
    EXPECT_EQ(s->depositsTotal(), 0);
    EXPECT_EQ(s->withdrawalsTotal(), 0);
    EXPECT_EQ(s->movementCount(), 0);
    ASSERT_FALSE(updates.empty()) << "the balance refresh reaches the list";
    EXPECT_EQ(updates.back().soldeCompte, 5000);
}

TEST_F(ClientComptePageStateTest, TheSummaryShowsTheFiveNewestAndTheTotalsCountEveryMovement) {
    const QDateTime first(QDate(2026, 1, 10), QTime(8, 0));
    // m0 to m4 fall on 10 to 14 January and m4 is the withdrawal. Five rows fill the summary
    // exactly, the largest count at which hasMoreThanRecent stays false.
    for (int i = 0; i < 5; ++i) put(QStringLiteral("m%1").arg(i), i == 4 ? "retrait" : "depot", 1000, first.addDays(i));
    auto s = page();
    EXPECT_EQ(s->recent()->rowCount(), 5);
    EXPECT_FALSE(s->hasMoreThanRecent());
    put("m5", "depot", 2500, first.addDays(5));
    settle();
    EXPECT_EQ(ids(s->recent()), (QStringList{"m5", "m4", "m3", "m2", "m1"})) << "newest first, the oldest out";
    EXPECT_TRUE(s->hasMoreThanRecent());
    EXPECT_EQ(s->movementCount(), 6);
    // Four deposits of 1000 plus 2500 make 6500: m0 has left the summary but still counts.
    EXPECT_EQ(s->depositsTotal(), 6500);
    EXPECT_EQ(s->withdrawalsTotal(), 1000);
}

TEST_F(ClientComptePageStateTest, TheKindAndTheSearchNarrowTheMovementsTab) {
    put("a", "depot", 2500, QDateTime(QDate(2026, 3, 20), QTime(9, 15)), "avance");
    put("b", "depot", 7000, QDateTime(QDate(2026, 3, 20), QTime(17, 40)));
    put("c", "depot", 1000, QDateTime(QDate(2026, 3, 21), QTime(10, 0)));
    auto s = page();
    // No withdrawal is stored, so the kind alone empties the tab. The empty key follows the
    // filters rather than the count: once they are cleared it is back to no_movements, with three
    // rows shown.
    s->setFilter(MouvementFilter::retrait);
    EXPECT_EQ(s->shownCount(), 0);
    EXPECT_EQ(s->emptyKey(), "compte_client_no_search_results");
    s->clearFilters();
    EXPECT_EQ(s->shownCount(), 3);
    EXPECT_EQ(s->emptyKey(), "compte_client_no_movements");

    struct Case {
        const char* search;
        QStringList found;
    };
    // A search is matched on day and month, amount with or without the grouping space, note and
    // time, with case and outer spaces ignored. 20/03 finds both movements of that day, newest
    // first; fanta, the signed-in user, appears in none of the stored movements.
    for (const Case& c : {Case{"20/03", {"b", "a"}}, Case{"2500", {"a"}}, Case{"2 500", {"a"}}, Case{" AVANCE ", {"a"}},
                          Case{"fanta", {}}, Case{"17:40", {"b"}}}) {
        s->setSearch(QString::fromUtf8(c.search));
        EXPECT_EQ(ids(s->shown()), c.found) << c.search;
    }
    s->setSearch("");
    s->setFilter(MouvementFilter::depot);
    EXPECT_EQ(s->shownCount(), 3);
    EXPECT_EQ(s->movementCount(), 3) << "the totals stay those of every movement";
}

TEST_F(ClientComptePageStateTest, TheFormChecksTheShownBalanceThenRecordsAndOpensTheReceipt) {
    auto s = page();
    // Clears what opening the page has counted, so the zeros below speak for the two submits
    // alone. 6 000 is read as 6000, above the shown 5000, and the page refuses it by itself.
    world.faulty->resetCalls();
    EXPECT_FALSE(await(s->submit(TypeMouvementCompteClient::retrait, "6 000", "")));
    EXPECT_EQ(toasts.last(), AppTranslations::tr("compte_client_insufficient_balance"));
    EXPECT_FALSE(await(s->submit(TypeMouvementCompteClient::depot, "", "")));
    EXPECT_EQ(toasts.last(), AppTranslations::tr("compte_client_invalid_amount"));
    EXPECT_EQ(world.faulty->calls(FaultyClient::Kind::DocumentRead), 0) << "refused without asking the ledger";
    EXPECT_EQ(world.faulty->calls(FaultyClient::Kind::Transaction), 0);

    int closed = 0;
    QObject::connect(s.get(), &ClientComptePageState::closeForm, [&] { ++closed; });
    // The task is kept while the world settles, then awaited for its result. 5000 + 10000 gives
    // the 15000 that the page, the list callback and the receipt must agree on.
    auto deposit = s->submit(TypeMouvementCompteClient::depot, "10 000", "merci");
    settle();
    EXPECT_TRUE(await(std::move(deposit)));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(s->balance(), 15000);
    EXPECT_EQ(updates.back().soldeCompte, 15000);
    EXPECT_EQ(toasts.last(), AppTranslations::tr("compte_client_deposit_success"));
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0].soldeApres, 15000);
    EXPECT_EQ(receipts[0].note, std::optional<QString>("merci"));
    settle();
    EXPECT_EQ(s->movementCount(), 1) << "the live list shows it";
    EXPECT_EQ(await(Caisse::read(session, till()))->transactions.size(), 1u) << "in the open session";

    // The ledger's own refusal comes back as the error toast, the form left open.
    Caisse::clearLocalSession(till());
    // 1000 passes the form's amount check, so the refusal comes from the ledger finding no open
    // session.
    auto refused = s->submit(TypeMouvementCompteClient::depot, "1000", "");
    settle();
    EXPECT_FALSE(await(std::move(refused)));
    EXPECT_EQ(toasts.last(), AppTranslations::tr("must_open_cash_register"));
    EXPECT_EQ(closed, 1);
}

TEST_F(ClientComptePageStateTest, WithoutTheRightTheFormIsRefused) {
    signIn(makeUser("U2", "Binta", QStringLiteral("Vendeur")));
    auto s = page();
    EXPECT_FALSE(s->mayOpenForm());
    EXPECT_EQ(toasts.last(), AppTranslations::tr("permission_denied"));
    EXPECT_NE(toasts.last(), "permission_denied") << "the key has its text";
}
