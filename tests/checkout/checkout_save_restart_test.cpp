// A sale whose batch reached the disk, then the till killed before the save returned: after a
// restart the order, its stock and its cash are there exactly once. The sale runs in a child
// process (this test binary again) over a database file; the parent reopens the file.
#include "checkout/checkout_save.h"
#include "foundation/write_guard_service.h"
#include "checkout_world.h"

#include "docdb/forwarding_client.h"
#include "docdb/local_client.h"
#include "foundation/local_keys.h"
#include "support/session_world.h"
#include "yes_questions.h"
#include "support/test_sale_write.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;

const char* kDbEnv = "DORVIK_RESTART_TEST_DB";

// Hands everything to the engine; once a batch holding an order has committed, the process
// dies on the spot, as a till losing power would.
class KillAfterOrderCommit : public docdb::ForwardingClient {
public:
    using ForwardingClient::ForwardingClient;
    QCoro::Task<void> commit(std::vector<docdb::Write> writes, QString operationId) override {
        bool order = false;
        for (const docdb::Write& w : writes) order = order || w.path.startsWith(QStringLiteral("commandes/"));
        QCoro::Task<void> inner = inner_->commit(std::move(writes), std::move(operationId));
        co_await inner;
        if (order) std::raise(SIGKILL);
    }
};

const Map kRiz{{"id", "riz"}, {"nom", "Riz"}, {"prix_vente", 5000}, {"suivre_stock", true}, {"stock", 100}};

}  // namespace

// The child's half: skipped unless the parent below starts it.
TEST(CheckoutRestartChild, SellsAndDiesOnceTheBatchIsCommitted) {
    const QString file = qEnvironmentVariable(kDbEnv);
    if (file.isEmpty()) GTEST_SKIP() << "run by CheckoutRestartTest";
    CheckoutWorld w;
    useSession(w.world);
    auto engine = docdb::LocalClient::open(file, w.world.clock);
    declareApplicationIndexes(*engine);
    w.world.useDatabase(std::make_shared<KillAfterOrderCommit>(engine));
    await(w.world.db().collection("boutiques").doc("B1").set(
        Map{{"nom", "Chez Awa"}, {"caisse", true}, {"entreprise", Map{{"id", "E1"}}}}));
    await(w.world.db().collection("produits").doc("riz").set(kRiz));
    ASSERT_TRUE(await(Caisse::openDailyCashRegister(CheckoutWorld::shop(), 0, w.till())));
    w.world.kv().write(LocalKeys::panier(w.user.id),
                       Value(Array{Map{{"id", "l1"}, {"produit", kRiz}, {"quantite", 2}, {"conditionnement", Map{{"prix_vente", 5000}}}}}));
    CheckoutArgs a;
    a.boutique = CheckoutWorld::shop();
    PaiementPageState page(w.world.clock, TestWorld::kv(), w.world.db(), w.world.guard(), &w.world.session(), a, std::make_shared<NoPrompts>());
    await(page.loadData());
    await(page.choosePaymentMethod(Map{{"nom", "Cash"}}, 10000));
    YesQuestions questions{false};
    await(CheckoutSave::save(page, questions, worldSaleWrite(w.world)));
    ADD_FAILURE() << "the save returned: the process was meant to die after the commit";
}

TEST(CheckoutRestartTest, ASaleKilledAfterItsCommitIsThereOnceAfterARestart) {
    QTemporaryDir dir;
    const QString file = dir.filePath("dorvik.db");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kDbEnv), file);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CheckoutRestartChild.SellsAndDiesOnceTheBatchIsCommitted")});
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();

    // The restart: the same file opened afresh.
    TestWorld world;
    auto engine = docdb::LocalClient::open(file, world.clock);
    declareApplicationIndexes(*engine);
    world.useDatabase(engine);
    const auto orders = await(world.db().collection("commandes").get()).docs();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].data().value("montant_payer"), Value(10000));
    EXPECT_EQ(await(world.db().collection("produits").doc("riz").get()).data().value("stock"), Value(98));
    const auto sessions = await(world.db().collection("caisses").get()).docs();
    ASSERT_EQ(sessions.size(), 1u);
    const auto tx = await(world.db().collection(sessions[0].path() + "/transactions").get()).docs();
    ASSERT_EQ(tx.size(), 1u);
    EXPECT_EQ(tx[0].data().value("transactionId"), Value("sale_" + orders[0].id() + "_main"));
    EXPECT_EQ(tx[0].data().value("amount"), Value(10000));
    EXPECT_EQ(sessions[0].data().value("nombre_transactions"), Value(1));
}
