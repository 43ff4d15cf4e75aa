// A paid 20-line sale saved by the checkout (the document built, stock read and queued, the
// cash transaction queued, the batch committed, the cart emptied) against the commit of the
// same writes prepared beforehand, in the same run, on a file database.
#include "cash/caisse.h"
#include "checkout/checkout_save.h"
#include "checkout/paiement_page_state.h"
#include "docdb/composite_indexes.h"
#include "docdb/database.h"
#include "docdb/json.h"
#include "docdb/local_client.h"
#include "foundation/local_keys.h"
#include "platform/key_value_store.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

const QString kShop = QStringLiteral("B1");

// Keeps the writes of the last batch that held an order, to commit them again bare.
class RecordingClient : public docdb::Client {
public:
    explicit RecordingClient(std::shared_ptr<docdb::Client> inner) : inner_(std::move(inner)) {}
    std::vector<docdb::Write> lastOrderBatch;

    QCoro::Task<docdb::DocumentSnapshot> getDocument(QString path, docdb::Source source) override {
        return inner_->getDocument(std::move(path), source);
    }
    QCoro::Task<docdb::QuerySnapshot> getQuery(docdb::QuerySpec query, docdb::Source source) override {
        return inner_->getQuery(std::move(query), source);
    }
    QCoro::Task<docdb::AggregateSnapshot> aggregate(docdb::QuerySpec query, std::vector<docdb::AggregateField> fields) override {
        return inner_->aggregate(std::move(query), std::move(fields));
    }
    QCoro::Task<void> commit(std::vector<docdb::Write> writes, QString operationId) override {
        for (const docdb::Write& w : writes)
            if (w.path.startsWith(QStringLiteral("commandes/"))) {
                lastOrderBatch = writes;
                break;
            }
        return inner_->commit(std::move(writes), std::move(operationId));
    }
    QCoro::Task<void> runTransaction(std::function<QCoro::Task<void>(docdb::Transaction&)> body, int maxAttempts) override {
        return inner_->runTransaction(std::move(body), maxAttempts);
    }
    docdb::ListenerId listenDocument(QString path, docdb::MetadataChanges changes, docdb::DocumentCallback onNext,
                                     docdb::ErrorCallback onError) override {
        return inner_->listenDocument(std::move(path), changes, std::move(onNext), std::move(onError));
    }
    docdb::ListenerId listenQuery(docdb::QuerySpec query, docdb::MetadataChanges changes, docdb::QueryCallback onNext,
                                  docdb::ErrorCallback onError) override {
        return inner_->listenQuery(std::move(query), changes, std::move(onNext), std::move(onError));
    }
    void removeListener(docdb::ListenerId id) override { inner_->removeListener(id); }
    bool answersAggregatesLocally() const override { return inner_->answersAggregatesLocally(); }
    QCoro::Task<docdb::ChangeLogPage> readChanges(docdb::ChangeLogQuery query) override { return inner_->readChanges(std::move(query)); }
    QCoro::Task<void> enableNetwork() override { return inner_->enableNetwork(); }
    QCoro::Task<void> disableNetwork() override { return inner_->disableNetwork(); }

private:
    std::shared_ptr<docdb::Client> inner_;
};

struct YesQuestions : CheckoutSave::Questions {
    QCoro::Task<std::optional<QDateTime>> askDeliveryMoment() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QDateTime>> askPickupMoment() override { co_return std::nullopt; }
    QCoro::Task<bool> confirmUnpaid() override { co_return true; }
    QCoro::Task<bool> confirmClientChangedCreateNew(QString, bool) override { co_return false; }
    QCoro::Task<bool> confirmWithoutPaymentNorClient() override { co_return true; }
    QCoro::Task<std::optional<QDate>> askReminderDate(QDate, QDate) override { co_return std::nullopt; }
    QCoro::Task<bool> confirmNoReminderDate() override { co_return true; }
    QCoro::Task<std::optional<QDate>> askCashDay(qint64, qint64) override { co_return std::nullopt; }
    QCoro::Task<bool> confirmWithoutPendingMobileMoney(int) override { co_return false; }
};

struct NoPrompts : PaiementPageState::Prompts {
    QCoro::Task<QString> promptOptionalChequeNumber() override { co_return QString(); }
};

// One till: its local store and database file in a temporary folder, a signed-in cashier, a
// shop of 20 stock-tracked products and today's cash session.
struct Till {
    QTemporaryDir dir;
    std::shared_ptr<docdb::LocalClient> engine;
    std::shared_ptr<RecordingClient> client;
    Boutique shop;
    Array cart;
    Till() {
        QDir().mkpath(dir.path() + QStringLiteral("/kv"));
        platform::KeyValueStore::instance().open(dir.path() + QStringLiteral("/kv"));
        engine = docdb::LocalClient::open(dir.path() + QStringLiteral("/db.sqlite"));
        docdb::declareApplicationIndexes(*engine);
        client = std::make_shared<RecordingClient>(engine);
        docdb::Database::setInstance(client);
        const Utilisateur cashier = Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Awa"}});
        platform::KeyValueStore::instance().write(LocalKeys::user, QString::fromUtf8(docdb::json::write(Value(cashier.toJson()))));
        const Map shopDoc{{"id", kShop}, {"nom", "Chez Awa"}, {"caisse", true}, {"tva", 0.18}, {"entreprise", Map{{"id", "E1"}}}};
        shop = Boutique::fromJson(kShop, shopDoc);
        QCoro::waitFor(docdb::Database::instance().collection("boutiques").doc(kShop).set(shopDoc));
        for (int i = 0; i < 20; ++i) {
            const QString id = QStringLiteral("p%1").arg(i);
            const Map p{{"id", id}, {"nom", QStringLiteral("Article %1").arg(i)}, {"prix_vente", 1000 + 25 * i},
                        {"prix_achat", 800}, {"suivre_stock", true}, {"stock", 100000000},
                        {"categorie", Map{{"id", "c1"}, {"nom", "Rayon"}, {"boutique", Map{{"id", kShop}}}}}};
            QCoro::waitFor(docdb::Database::instance().collection("produits").doc(id).set(p));
            cart.push_back(Map{{"id", "l" + id}, {"produit", p}, {"quantite", 1 + i % 3}, {"conditionnement", Map{{"prix_vente", p.value("prix_vente")}}}});
        }
        QCoro::waitFor(Caisse::openDailyCashRegister(shop, 0));
    }
    ~Till() {
        platform::KeyValueStore::instance().close();
        docdb::Database::setInstance(nullptr);
    }
    std::unique_ptr<PaiementPageState> page() {
        platform::KeyValueStore::instance().write(LocalKeys::panier(QStringLiteral("U1")), Value(cart));
        CheckoutArgs a;
        a.boutique = shop;
        auto p = std::make_unique<PaiementPageState>(a, std::make_shared<NoPrompts>());
        QCoro::waitFor(p->loadData());
        QCoro::waitFor(p->choosePaymentMethod(Map{{"nom", "Cash"}}, p->montantTtc()));
        return p;
    }
};

void BM_SaveCommande20Lines(benchmark::State& state) {
    Till till;
    YesQuestions questions;
    for (auto _ : state) {
        state.PauseTiming();
        auto p = till.page();
        state.ResumeTiming();
        const CheckoutSave::Outcome o = QCoro::waitFor(CheckoutSave::saveCommande(*p, questions));
        if (!o.result) {
            const std::string why = ("not saved: " + o.message).toStdString();
            state.SkipWithError(why.c_str());
            return;
        }
    }
}
BENCHMARK(BM_SaveCommande20Lines)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The writes of one such save, committed again as they are (a fresh operation id each time).
void BM_Baseline_SameBatchCommit(benchmark::State& state) {
    Till till;
    YesQuestions questions;
    auto p = till.page();
    if (!QCoro::waitFor(CheckoutSave::saveCommande(*p, questions)).result) {
        state.SkipWithError("no sale to copy");
        return;
    }
    const std::vector<docdb::Write> writes = till.client->lastOrderBatch;
    for (auto _ : state) {
        QCoro::waitFor(till.engine->commit(writes, QUuid::createUuid().toString(QUuid::WithoutBraces)));
    }
    state.counters["writes"] = double(writes.size());
}
BENCHMARK(BM_Baseline_SameBatchCommit)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
