// A paid 20-line sale saved by the checkout (the document built, stock read and queued, the
// cash transaction queued, the batch committed, the cart emptied) against the commit of the
// same writes prepared beforehand, in the same run, in the busy shop at closing time; beside
// them the same pair on a fresh till, the save also in a fresh session that holds a busy day's
// transactions.
#include "cash/caisse.h"
#include "bench_process.h"
#include "foundation/write_guard_service.h"
#include "checkout/checkout_save.h"
#include "checkout/paiement_page_state.h"
#include "checkout_fixture.h"
#include "clock/clock.h"
#include "docdb/database.h"
#include "docdb/forwarding_client.h"
#include "platform/key_value_store.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Keeps the writes of the last batch that held an order; while holding, that batch is kept
// instead of committed, to be committed bare later.
class RecordingClient : public docdb::ForwardingClient {
public:
    using ForwardingClient::ForwardingClient;
    std::vector<docdb::Write> lastOrderBatch;
    bool holding = false;

    QCoro::Task<void> commit(std::vector<docdb::Write> writes, QString operationId) override {
        for (const docdb::Write& w : writes)
            if (w.path.startsWith(QStringLiteral("commandes/"))) {
                lastOrderBatch = writes;
                if (holding) return held();
                break;
            }
        return inner_->commit(std::move(writes), std::move(operationId));
    }

private:
    static QCoro::Task<void> held() { co_return; }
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

// 20 stock-tracked lines of one unit each, 1 to 3 of them.
QList<Panier> twentyLines() {
    QList<Panier> out;
    for (int i = 0; i < 20; ++i) {
        const QString id = QStringLiteral("p%1").arg(i);
        Panier line;
        line.id = "l" + id;
        line.produit = Map{{"id", id}, {"nom", QStringLiteral("Article %1").arg(i)}, {"prix_vente", 1000 + 25 * i},
                           {"prix_achat", 800}, {"suivre_stock", true},
                           {"categorie", Map{{"id", "c1"}, {"nom", "Rayon"}, {"boutique", Map{{"id", "B1"}}}}}};
        line.quantite = 1 + i % 3;
        line.conditionnement = Map{{"prix_vente", 1000 + 25 * i}};
        out.push_back(line);
    }
    return out;
}

std::shared_ptr<docdb::Client> recording(std::shared_ptr<docdb::Client> inner) {
    return std::make_shared<RecordingClient>(std::move(inner));
}

// The till of the sale, its client recording the writes of each order batch: the busy shop's,
// with a 20-line cart of its products, or a fresh one holding only the cart's products.
struct Till : checkout_bench::Till {
    Till() : checkout_bench::Till(twentyLines(), recording) {}
    explicit Till(checkout_bench::InTheBusyShop busy) : checkout_bench::Till(busy, 20, recording) {}
    RecordingClient& recorder() { return static_cast<RecordingClient&>(*client); }
    // The cart stored and the page loaded and paid in cash, as the cashier leaves it.
    std::unique_ptr<PaiementPageState> page() {
        storeCart();
        CheckoutArgs a;
        a.boutique = shop;
        auto p = std::make_unique<PaiementPageState>(benchProcess().clock(), benchProcess().store(), benchProcess().db(), benchProcess().guard(), nullptr, a, std::make_shared<NoPrompts>());
        QCoro::waitFor(p->loadData());
        QCoro::waitFor(p->choosePaymentMethod(Map{{"nom", "Cash"}}, p->montantTtc()));
        return p;
    }
};

// The day's earlier sales in today's session, queued by the cash area as a sale queues its own,
// 250 to a batch (two writes each: a batch past 500 writes is refused).
void fillSession(int transactions) {
    const CashDevice device = checkout_bench::processTill();
    for (int done = 0; done < transactions;) {
        LedgerBatch batch(device.db, QStringLiteral("bench"));
        for (int i = 0; i < 250 && done < transactions; ++i, ++done)
            Caisse::queueTransactionInBatch(1000 + done % 500, batch, QStringLiteral("sale_earlier%1_main").arg(done),
                                            QStringLiteral("Vente"), {}, {}, device);
        QCoro::waitFor(batch.commit(LedgerCommitter(device.guard.get())));
    }
}

std::unique_ptr<Till> tillOf(bool busy) {
    return busy ? std::make_unique<Till>(checkout_bench::inTheBusyShop) : std::make_unique<Till>();
}

// busy: the busy shop, else a fresh till whose session first gets fresh transactions of its own.
void saveCommande(benchmark::State& state, bool busy, int freshTransactions) {
    const std::unique_ptr<Till> till = tillOf(busy);
    fillSession(freshTransactions);
    YesQuestions questions;
    const SaleWrite writer = checkout_bench::processSaleWrite();
    for (auto _ : state) {
        state.PauseTiming();
        auto p = till->page();
        state.ResumeTiming();
        const CheckoutSave::Outcome o = QCoro::waitFor(CheckoutSave::saveCommande(*p, questions, writer));
        if (!o.result) {
            const std::string why = ("not saved: " + o.message).toStdString();
            state.SkipWithError(why.c_str());
            return;
        }
    }
}

void BM_SaveCommande20Lines_BusyShop(benchmark::State& state) { saveCommande(state, true, 0); }
BENCHMARK(BM_SaveCommande20Lines_BusyShop)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The argument: the transactions the fresh session holds before the first save.
void BM_SaveCommande20Lines_Fresh(benchmark::State& state) { saveCommande(state, false, int(state.range(0))); }
BENCHMARK(BM_SaveCommande20Lines_Fresh)->Arg(0)->Arg(5000)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The batch of each such sale (a new order, its stock, a new cash transaction), prepared by a
// save whose commit is held back, then committed bare (a fresh operation id each time).
void sameBatchCommit(benchmark::State& state, bool busy) {
    const std::unique_ptr<Till> till = tillOf(busy);
    YesQuestions questions;
    const SaleWrite writer = checkout_bench::processSaleWrite();
    size_t writes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        till->recorder().holding = true;
        auto p = till->page();
        const bool prepared = QCoro::waitFor(CheckoutSave::saveCommande(*p, questions, writer)).result.has_value();
        till->recorder().holding = false;
        const std::vector<docdb::Write> batch = till->recorder().lastOrderBatch;
        writes = batch.size();
        state.ResumeTiming();
        if (!prepared) {
            state.SkipWithError("no sale to copy");
            return;
        }
        QCoro::waitFor(till->engine->commit(batch, QUuid::createUuid().toString(QUuid::WithoutBraces)));
    }
    state.counters["writes"] = double(writes);
}

void BM_Baseline_SameBatchCommit_BusyShop(benchmark::State& state) { sameBatchCommit(state, true); }
BENCHMARK(BM_Baseline_SameBatchCommit_BusyShop)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Baseline_SameBatchCommit_Fresh(benchmark::State& state) { sameBatchCommit(state, false); }
BENCHMARK(BM_Baseline_SameBatchCommit_Fresh)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
