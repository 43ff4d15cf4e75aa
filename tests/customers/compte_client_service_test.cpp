/*
 * Drives CompteClientService on a fake clock and checks that a deposit or withdrawal moves the
 * customer's balance, the movement document and the cash session together, and that a refused one
 * leaves them alone. SetUp signs Fanta in and then opens the session the payments go through. A
 * test seeds a customer, starts a task with record, runs it with finish or outcome, and reads the
 * results back from world.local. world.faulty stands in front of that engine to count calls, cut
 * the connection or inject errors.
 */
#include "../cash/cash_world.h"
#include "customers/compte_client_service.h"
#include "docdb/forwarding_client.h"
#include "foundation/app_translations.h"
#include "support/session_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <algorithm>

#include <gtest/gtest.h>

using docdb::FaultyClient;
using docdb::Map;
using docdb::Value;

namespace {

// Holds every transaction between its body and its commit, so that two tills both read the
// balance before either writes.
class PausingClient : public docdb::ForwardingClient {
public:
    PausingClient(std::shared_ptr<docdb::Client> inner, platform::Clock& clock)
        : ForwardingClient(std::move(inner)), clock_(clock) {}
    QCoro::Task<void> runTransaction(std::function<QCoro::Task<void>(docdb::Transaction&)> body, int attempts) override {
        // The clock is taken as a local reference so that the lambda below does not have to
        // capture this.
        platform::Clock& clock = clock_;
        // The body is captured by copy, not moved into a single call, because the inner client may
        // run the transaction again after a conflict and needs it intact.
        auto paused = [body, &clock](docdb::Transaction& tx) -> QCoro::Task<void> {
            co_await body(tx);
            // The pause falls after the body's reads and before the inner client commits. It
            // passes on the fake clock, so something has to advance that clock for the commit to
            // come.
            co_await platform::sleepFor(50, clock);
        };
        std::function<QCoro::Task<void>(docdb::Transaction&)> run = std::move(paused);
        auto running = ForwardingClient::runTransaction(std::move(run), attempts);
        co_await std::move(running);
    }

private:
    platform::Clock& clock_;
};

class CompteClientTest : public ::testing::Test {
protected:
    CompteClientTest() { useSession(world); }
    void SetUp() override {
        declareApplicationIndexes(*world.local);
        signIn(fanta);
        // An unopened session becomes an empty string here, which the assertion below turns into a
        // fatal failure, so no test body runs without a session.
        session = await(Caisse::openDailyCashRegister(shop, 0, till())).value_or(QString());
        world.clock.advance(1500);
        ASSERT_FALSE(session.isEmpty());
    }

    CashDevice till() { return signedInTill(world); }
    // A customer "Awa" of the shop with this stored balance (none: no "solde_compte").
    Customer seed(std::optional<qint64> stored, qint64 inMemory = -1) {
        // Without a stored balance the field is left out altogether, which is not the same case as
        // a balance of 0.
        Map doc{{"nom", "Awa"}, {"boutique", Map{{"id", shop.id}}}};
        if (stored) doc.insert("solde_compte", *stored);
        // Written straight to the engine, so seeding neither shows in the faulty client's call
        // counts nor meets an injected error.
        await(world.local->commit({docdb::Write{docdb::Write::Kind::Set, "clients/c1", doc, {}}}, docdb::newOperationId()));
        Customer c;
        c.id = "c1";
        c.nom = "Awa";
        // The default of -1 means "same as stored". A test passes another value to make the
        // in-memory customer differ from the document.
        c.soldeCompte = inMemory >= 0 ? inMemory : stored.value_or(0);
        return c;
    }
    // The task run to its end on the fake clock (the bounded wait of a commit included).
    template <typename T>
    T finish(QCoro::Task<T> task) {
        // Awaiting alone would hang on a task that waits for the fake clock, so the clock is
        // driven until the task is ready and its result is taken after that.
        waitOrFail(world.clock, 100, [&] { return task.isReady(); }, "the task to finish");
        return await(std::move(task));
    }
    QCoro::Task<MouvementCompteClient> record(const CashDevice& device, const Customer& c, qint64 amount,
                                              TypeMouvementCompteClient kind, std::optional<QString> note = {}) {
        return CompteClientService(device).enregistrerMouvement(shop, c, amount, std::move(note), kind);
    }
    // The refusal's key, "recorded" when it went through.
    QString outcome(QCoro::Task<MouvementCompteClient> task) {
        try {
            finish(std::move(task));
        } catch (const dorvik::Error& e) {
            // Refusals arrive as dorvik::Error and are compared by key, which does not depend on
            // the locale. An exception of an unrelated type goes on to the test.
            return e.translationKey();
        }
        return QStringLiteral("recorded");
    }
    Map stored(const QString& path) { return await(world.local->getDocument(path, docdb::Source::Default)).data(); }
    qint64 balance() { return stored("clients/c1").value("solde_compte").toInt(); }
    int movements() { return int(await(world.local->getQuery(docdb::QuerySpec{"mouvements_compte_client"}, docdb::Source::Default)).size()); }
    // Reads the session by the id kept in SetUp, not by the local mirror, so it still works once a
    // test has cleared or altered that mirror. The session document must exist.
    std::vector<PosTransaction> transactions() { return await(Caisse::read(session, till()))->transactions; }
    void mirror(CaisseStore& store, const QString& userId, const QString& shopId) {
        // These four values are the till's local record of its open session. The refusal cases
        // change the user or the shop to make the record belong to someone else.
        store.write(LocalKeys::caisse, session);
        store.write(LocalKeys::caisseDate, Caisse::todayDateInt(world.clock));
        store.write(LocalKeys::caisseUser, userId);
        store.write(LocalKeys::caisseBoutiqueId, shopId);
    }

    // Declared first because the constructor and the other helpers work on it, and members are
    // initialised in the order they are declared.
    TestWorld world{TestWorld::Options{.faulty = true}};
    Utilisateur fanta = makeUser("U1", "Fanta");
    Boutique shop = makeShop("B1");
    QString session;
};

}  // namespace

TEST_F(CompteClientTest, AWithdrawalOfTheWholeBalancePaysOutOfTheSessionInOneWrite) {
    const Customer awa = seed(5000);
    // The whole 5000 is the upper limit of what may be withdrawn. The note is given with spaces
    // around it and is expected back trimmed.
    const MouvementCompteClient m = finish(record(till(), awa, 5000, TypeMouvementCompteClient::retrait, " merci "));
    EXPECT_EQ(m.soldeApres, 0);
    EXPECT_EQ(balance(), 0);
    const Map doc = stored("mouvements_compte_client/" + m.id);
    EXPECT_EQ(doc.value("type"), Value("retrait"));
    EXPECT_EQ(doc.value("solde_apres"), Value(0));
    EXPECT_EQ(doc.value("note"), Value("merci"));
    EXPECT_EQ(doc.value("client").toMap().value("id"), Value("c1"));
    EXPECT_EQ(doc.value("utilisateur").toMap().value("nom"), Value("Fanta"));
    const auto txs = transactions();
    ASSERT_EQ(txs.size(), 1u);
    EXPECT_EQ(txs[0].amount, -5000);
    EXPECT_EQ(txs[0].transactionId, "compte_" + m.id);
    EXPECT_EQ(txs[0].type, AppTranslations::tr("compte_client_withdrawal") + ": Awa");

    // A deposit lands the same way, with its plus sign.
    const MouvementCompteClient d = finish(record(till(), awa, 10000, TypeMouvementCompteClient::depot));
    // The awa passed in still says 5000 while the document says 0. The result is 0 + 10000 and not
    // 15000, so a stored balance takes precedence over the in-memory one.
    EXPECT_EQ(d.soldeApres, 10000);
    EXPECT_EQ(balance(), 10000);
    const auto all = transactions();
    // Looked up by id, so the test does not depend on the order in which the session lists its
    // transactions.
    const auto tx = std::find_if(all.begin(), all.end(), [&](const PosTransaction& t) { return t.transactionId == "compte_" + d.id; });
    ASSERT_NE(tx, all.end());
    EXPECT_EQ(tx->amount, 10000);
}

TEST_F(CompteClientTest, RefusalsWriteNothing) {
    const Customer awa = seed(5000);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        qint64 amount;
        TypeMouvementCompteClient kind;
        QString key;
    };
    const auto mirrored = [this](const QString& userId, const QString& shopId) {
        // The copies matter: the closure runs later, in the loop, when the arguments it was made
        // from are gone.
        return [=, this] { mirror(*till().store, userId, shopId); };
    };
    const Case cases[] = {
        {"one more than the balance", [] {}, 5001, TypeMouvementCompteClient::retrait, "compte_client_insufficient_balance"},
        {"a deposit of 0", [] {}, 0, TypeMouvementCompteClient::depot, "compte_client_invalid_amount"},
        {"a negative withdrawal", [] {}, -5, TypeMouvementCompteClient::retrait, "compte_client_invalid_amount"},
        {"session of another shop", mirrored("U1", "B2"), 1000, TypeMouvementCompteClient::depot, "must_open_cash_register"},
        {"session of another user", mirrored("U9", "B1"), 1000, TypeMouvementCompteClient::retrait, "must_open_cash_register"},
        {"session closed", [this] { Caisse::clearLocalSession(till()); }, 1000, TypeMouvementCompteClient::depot,
         "must_open_cash_register"},
        {"without the right", [] { signIn(makeUser("U2", "Binta", QStringLiteral("Vendeur"))); }, 1000,
         TypeMouvementCompteClient::depot, "permission_denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sign-in and the mirror are restored before each case, since the previous one may
        // have changed the user, altered the record or cleared it.
        signIn(fanta);
        mirror(*till().store, "U1", "B1");
        c.arrange();
        world.faulty->resetCalls();
        // In the last case Binta is signed in over a session mirrored for U1, yet the answer is
        // permission_denied, so the right is checked before the session.
        EXPECT_EQ(outcome(record(till(), awa, c.amount, c.kind)), c.key);
        EXPECT_EQ(balance(), 5000);
        EXPECT_EQ(movements(), 0);
        EXPECT_TRUE(transactions().empty());
    }
    // An invalid amount is refused before anything is read.
    world.faulty->resetCalls();
    // Binta, who lacks the right, is still signed in from the last case. Getting the amount's key
    // shows that the amount is checked even before the right.
    EXPECT_EQ(outcome(record(till(), awa, 0, TypeMouvementCompteClient::retrait)), "compte_client_invalid_amount");
    EXPECT_EQ(world.faulty->calls(FaultyClient::Kind::DocumentRead), 0);
    EXPECT_EQ(world.faulty->calls(FaultyClient::Kind::Transaction), 0);
}

TEST_F(CompteClientTest, WithoutAStoredBalanceTheInMemoryOneIsCurrent) {
    const Customer awa = seed(std::nullopt, 3000);
    EXPECT_EQ(finish(record(till(), awa, 1000, TypeMouvementCompteClient::depot)).soldeApres, 4000);
    // The document had no balance, so an increment of 1000 leaves 1000 there, while the movement
    // reported 3000 + 1000 = 4000 from the in-memory balance.
    EXPECT_EQ(finish(CompteClientService(till()).lireSolde("c1")), 1000) << "the stored balance moved by the increment";
    EXPECT_EQ(finish(CompteClientService(till()).lireSolde("nobody")), 0);
}

TEST_F(CompteClientTest, TwoTillsPayingOutTheWholeBalanceAtOnceNeverOverdrawIt) {
    const Customer awa = seed(5000);
    const Utilisateur other = makeUser("U1", "Fanta");
    CashDevice a = till();
    // Each till gets a pausing client of its own over the one shared engine, so the two
    // transactions can only meet there.
    a.db = docdb::Database(std::make_shared<PausingClient>(world.local, world.clock));
    CashDevice b = secondTill(std::make_shared<PausingClient>(world.local, world.clock), other, world.clock, world.guard());
    // The second till has its own store, which needs a record of the open session or its
    // withdrawal would be refused for that reason instead.
    mirror(*b.store, "U1", "B1");
    auto first = record(a, awa, 5000, TypeMouvementCompteClient::retrait);
    auto second = record(b, awa, 5000, TypeMouvementCompteClient::retrait);
    // Both tasks were started above. Running the first advances the clock they share, so the
    // second moves along with it.
    const QStringList outcomes{outcome(std::move(first)), outcome(std::move(second))};
    EXPECT_EQ(outcomes.count("recorded"), 1) << outcomes.join(", ").toStdString();
    // Both bodies saw 5000 at first, so the loser can reach this refusal only by reading the
    // balance again after the winner's commit.
    EXPECT_EQ(outcomes.count("compte_client_insufficient_balance"), 1) << outcomes.join(", ").toStdString();
    EXPECT_EQ(balance(), 0);
    EXPECT_EQ(movements(), 1);
    EXPECT_EQ(transactions().size(), 1u);
}

TEST_F(CompteClientTest, AnUnreachableTillPaysOutOnItsCachedBalance) {
    const Customer awa = seed(5000);
    world.faulty->setReachable(false);
    const MouvementCompteClient m = finish(record(till(), awa, 2000, TypeMouvementCompteClient::retrait));
    EXPECT_EQ(m.soldeApres, 3000);
    const docdb::DocumentSnapshot cached = await(world.faulty->getDocument("clients/c1", docdb::Source::Cache));
    EXPECT_EQ(cached.data().value("solde_compte"), Value(3000));
    EXPECT_TRUE(await(world.faulty->getDocument("mouvements_compte_client/" + m.id, docdb::Source::Cache)).exists());
    // Offline the check is the cached balance's: more than it is refused all the same.
    EXPECT_EQ(outcome(record(till(), awa, 3001, TypeMouvementCompteClient::retrait)), "compte_client_insufficient_balance");
}

TEST_F(CompteClientTest, ACustomerGoneFromTheServerIsRefusedAndARefusedCommitFails) {
    Customer gone;
    gone.id = "c1";
    gone.nom = "Awa";
    // An in-memory balance does not help when the document is absent. It is used when the document
    // exists without the field, as in the test above on a balance not stored.
    gone.soldeCompte = 5000;
    for (TypeMouvementCompteClient kind : {TypeMouvementCompteClient::depot, TypeMouvementCompteClient::retrait})
        EXPECT_EQ(outcome(record(till(), gone, 1000, kind)), "client_not_found");
    EXPECT_EQ(movements(), 0);
    EXPECT_TRUE(transactions().empty());

    const Customer awa = seed(5000);
    // Both kinds of write are made to fail, so the test does not depend on which of them a deposit
    // or a withdrawal uses.
    world.faulty->failWith(FaultyClient::Kind::Commit, docdb::Error(docdb::Code::PermissionDenied, "refused"));
    world.faulty->failWith(FaultyClient::Kind::Transaction, docdb::Error(docdb::Code::PermissionDenied, "refused"));
    for (TypeMouvementCompteClient kind : {TypeMouvementCompteClient::depot, TypeMouvementCompteClient::retrait}) {
        auto task = record(till(), awa, 1000, kind);
        EXPECT_THROW(finish(std::move(task)), docdb::Error);
    }
    // Besides reaching the caller, the failure is noted in the write guard under the movement's
    // own tag.
    EXPECT_EQ(world.guard().lastWriteError(), std::optional<QString>("compteClient.mouvement"));
    EXPECT_EQ(balance(), 5000);
    EXPECT_EQ(movements(), 0);
}
