// A till of a shared deployment as its own process, for the multi-till tests and the load bench:
// it opens its cache file, its local keys (a folder beside the cache) and the server, reads the
// products and its cash session and takes its till slot in the shop, says "ready", then sells on
// "sell <n>" from standard input: each sale one batch (the order, numbered and ranked as the
// checkout numbers it, the stock decrement and the cash line). It says "queued" once the sales are
// in its outbox and "done" once the server has taken them all, and ends.
//
// "stop" ends the selling after the sale under way, as a till closed at the end of a shift: it
// then says "queued" and "done" as after the last of its n.
//
// DORVIK_TILL_DIE_AFTER_APPLIED=1 makes it kill itself with SIGKILL as soon as the server has
// applied its first batch, before the till hears back.
// DORVIK_TILL_WATCH=<till> makes it follow that till's orders, saying "seen <n>" at each new count,
// and stay after "done" until its input ends.
// DORVIK_TILL_TIMED=1 sells as a cashier does, one sale after the other through the checkout's
// offline-safe reads and commit with the application's time-outs, saying "sale <order id> <start µs> <length µs> <commit µs> ok|refused"
// for each (the sale's start, how long it took, when its batch went to the commit, µs of the
// system clock; and whether it was refused, the reason on standard error); a followed till's new orders are said as "saw <order id> <µs>", and each opening and
// closing of the breaker as "away <1|0> <µs>".
// DORVIK_TILL_PAUSE_MS=<ms> waits that long between timed sales.
// DORVIK_TILL_SLOT_AT_SALE=1 leaves the till slot to its first sale, as a new till's checkout does.
#include "clock/clock.h"
#include "docdb/database.h"
#include "docdb/remote/remote_client.h"
#include "foundation/device_helpers.h"
#include "foundation/offline_safe.h"
#include "foundation/order_numbers.h"
#include "foundation/server_guard.h"
#include "foundation/write_guard_service.h"
#include "platform/key_value_store.h"
#include "platform/reachability.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace docdb;

namespace {

class DyingTransport : public remote::Transport {
public:
    explicit DyingTransport(std::shared_ptr<remote::Transport> inner) : inner_(std::move(inner)) {}
    QCoro::Task<Map> call(QString op, Map body, int timeoutMs) override {
        const bool commit = op == QLatin1String("commits");
        auto task = inner_->call(std::move(op), std::move(body), timeoutMs);
        Map answer = co_await task;
        if (commit) ::raise(SIGKILL);
        co_return answer;
    }
    QUrl feedUrl(quint16 port) const override { return inner_->feedUrl(port); }
    QCoro::Task<QString> idToken() override { return inner_->idToken(); }

private:
    std::shared_ptr<remote::Transport> inner_;
};

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

qint64 wallUs() {
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

struct Till {
    QString name, enterprise, shop, caisse;
    QStringList products;
    Database db;
    WriteGuardService& guard;
    platform::KeyValueStore& keys;
    platform::Clock& clock;
    bool stopping = false;

    // The sale numbered i: its path and its batch.
    QCoro::Task<std::pair<QString, WriteBatch>> sale(int i) {
        const QString product = products[i % products.size()];
        const int qty = 1 + i % 3;
        const qint64 amount = 1000 * qty;
        auto numbering = OrderNumbers::nextOrderNumber(db, guard, keys, clock, enterprise, shop);
        const QString numero = co_await numbering;
        Map order;
        order.insert(QStringLiteral("boutique"), Map{{QStringLiteral("id"), shop}});
        order.insert(QStringLiteral("caissier"), Map{{QStringLiteral("id"), name}});
        order.insert(QStringLiteral("caisse_id"), caisse);
        order.insert(QStringLiteral("numero"), i);
        order.insert(QStringLiteral("numero_commande"), numero);
        order.insert(QStringLiteral("ordre"), OrderNumbers::rankOf(numero).value_or(-1));
        order.insert(QStringLiteral("total"), amount);
        order.insert(QStringLiteral("lignes"), Array{Value(Map{{QStringLiteral("produit"), product}, {QStringLiteral("quantite"), qty}})});
        // What the sale took, as the checkout records it beside the decrement.
        order.insert(QStringLiteral("stock_applied"), true);
        order.insert(QStringLiteral("stock_applied_qtys"), Map{{product, qty}});
        const QString path = QStringLiteral("commandes/%1-%2").arg(name).arg(i);
        WriteBatch batch = db.batch();
        batch.create(db.doc(path), order);
        batch.update(db.doc(QStringLiteral("produits/") + product), Map{{QStringLiteral("stock"), FieldValue::increment(-qty)}});
        batch.update(db.doc(QStringLiteral("caisses/") + caisse),
                     Map{{QStringLiteral("total_ventes"), FieldValue::increment(amount)}, {QStringLiteral("nombre_ventes"), FieldValue::increment(1)}});
        co_return std::make_pair(path, std::move(batch));
    }

    // All at once into the outbox, none waited for.
    QCoro::Task<void> queueAll(int count, remote::RemoteClient& client) {
        for (int i = 0; i < count && !stopping; ++i) {
            auto making = sale(i);
            auto [path, batch] = co_await making;
            runInBackground(client.commit(batch.writes(), newOperationId()));
        }
    }

    // Parameters, not captures: the frame outlives the caller's lambda.
    QCoro::Task<void> sellAll(int count, bool timed, int pauseMs, remote::RemoteClient& client, std::function<void()> then) {
        if (timed) {
            auto all = sellTimed(count, pauseMs);
            co_await all;
        } else {
            auto all = queueAll(count, client);
            co_await all;
        }
        say(QStringLiteral("queued"));
        then();
    }

    // As the checkout sells: the product's stock and the session read, then the batch committed,
    // each offline-safe.
    QCoro::Task<void> sellTimed(int count, int pauseMs) {
        for (int i = 0; i < count && !stopping; ++i) {
            const qint64 start = wallUs();
            auto stock = getDocOfflineSafe(guard, db.doc(QStringLiteral("produits/") + products[i % products.size()]));
            co_await stock;
            auto session = getDocOfflineSafe(guard, db.doc(QStringLiteral("caisses/") + caisse));
            co_await session;
            auto making = sale(i);
            auto [path, batch] = co_await making;
            const qint64 committed = wallUs();
            auto committing = commitBatchOfflineSafeRefusal(guard, std::move(batch), QStringLiteral("tillSim.sale"));
            const BatchRefusal refusal = co_await committing;
            if (refusal) std::fprintf(stderr, "till_sim: the sale %s was refused: %s\n", qPrintable(path), qPrintable(WriteGuardService::errorText(refusal.error)));
            say(QStringLiteral("sale %1 %2 %3 %4 %5")
                    .arg(path.section(QLatin1Char('/'), 1))
                    .arg(start)
                    .arg(wallUs() - start)
                    .arg(committed)
                    .arg(refusal ? QStringLiteral("refused") : QStringLiteral("ok")));
            if (pauseMs > 0) {
                QTimer pause;
                pause.setSingleShot(true);
                pause.start(pauseMs);
                auto waited = qCoro(&pause, &QTimer::timeout);
                co_await waited;
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 8) {
        std::fputs("till_sim <server root> <cache file> <till> <enterprise> <shop> <cash session id> <product,...>\n", stderr);
        return 2;
    }
    const QUrl server(args[1]);
    const QString cacheFile = args[2];
    const QString token = qEnvironmentVariable("DORVIK_TILL_TOKEN");
    const bool timed = qEnvironmentVariableIntValue("DORVIK_TILL_TIMED") != 0;
    const int pauseMs = qEnvironmentVariableIntValue("DORVIK_TILL_PAUSE_MS");
    // Its network is loopback, which the device's own check does not count.
    setNetworkInterfaceSource([] { return std::optional<QList<NetworkInterfaceInfo>>(); });

    platform::SystemClock clock;
    // Quick retries and heartbeats for the tests; a timed till keeps the application's own.
    remote::RemoteClient::Options o;
    if (!timed) {
        o.retryFirstMs = 50;
        o.retryMaxMs = 500;
        o.heartbeatMs = 1000;
        o.heartbeatTimeoutMs = 1000;
    }
    std::shared_ptr<remote::Transport> transport = std::make_shared<remote::HttpTransport>(server, [token] { return token; }, clock);
    if (qEnvironmentVariableIntValue("DORVIK_TILL_DIE_AFTER_APPLIED")) transport = std::make_shared<DyingTransport>(transport);
    auto client = remote::RemoteClient::create(LocalClient::open(cacheFile, clock), transport, o);
    WriteGuardService guard(clock);
    followServer(*client, guard);
    if (timed) client->onServerAway([](bool away) { say(QStringLiteral("away %1 %2").arg(away ? 1 : 0).arg(wallUs())); });
    platform::KeyValueStore keys(clock);
    keys.open(cacheFile + QStringLiteral(".keys"));
    Till till{args[3], args[4], args[5], args[6], args[7].split(QLatin1Char(',')), Database(client), guard, keys, clock};

    bool sold = false;
    const QString watched = qEnvironmentVariable("DORVIK_TILL_WATCH");
    std::function<void()> finishWhenSent = [&] {
        auto* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, &app, [&, poll] {
            if (client->pendingBatches() == 0) {
                poll->stop();
                say(QStringLiteral("done"));
                if (watched.isEmpty()) app.quit();
            }
        });
        poll->start(20);
    };
    if (!watched.isEmpty()) {
        QuerySpec orders;
        orders.collectionPath = QStringLiteral("commandes");
        orders.filters.push_back(Filter{QStringLiteral("caissier.id"), Filter::Op::Eq, Value(watched)});
        auto seen = std::make_shared<qsizetype>(-1);
        client->listenQuery(
            orders, MetadataChanges::Exclude,
            [seen, timed](const QuerySnapshot& snap) {
                if (timed) {
                    const qint64 at = wallUs();
                    for (const auto& c : snap.docChanges())
                        if (c.type == DocumentChange::Type::Added) say(QStringLiteral("saw %1 %2").arg(c.document.id()).arg(at));
                }
                const qsizetype n = qsizetype(snap.docs().size());
                if (n == *seen) return;
                *seen = n;
                say(QStringLiteral("seen %1").arg(n));
            },
            [](const Error& e) { std::fprintf(stderr, "till_sim: the orders' listener failed: %s\n", qPrintable(e.message())); });
    }

    // Reads what the sales update while the server is there; a restart finds them cached.
    auto prepare = [&]() -> QCoro::Task<void> {
        if (client->pendingBatches() > 0) {
            say(QStringLiteral("replaying"));
            finishWhenSent();
            co_return;
        }
        auto initing = guard.init(std::make_shared<platform::FakeReachability>());
        co_await initing;
        for (const auto& p : till.products) {
            auto read = till.db.doc(QStringLiteral("produits/") + p).get();
            co_await read;
        }
        auto session = till.db.doc(QStringLiteral("caisses/") + till.caisse).get();
        co_await session;
        if (!qEnvironmentVariableIntValue("DORVIK_TILL_SLOT_AT_SALE")) {
            auto slot = OrderNumbers::tillSlot(till.db, guard, keys, till.enterprise, till.shop);
            co_await slot;
        }
        say(QStringLiteral("ready"));
    };
    auto started = prepare();
    (void)started;

    std::optional<QCoro::Task<void>> selling;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf - 1);
        if (n <= 0) {
            input.setEnabled(false);
            if (!watched.isEmpty()) app.quit();
            return;
        }
        buf[n] = 0;
        for (const QString& line : QString::fromUtf8(buf).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.trimmed() == QLatin1String("stop")) till.stopping = true;
            if (!line.startsWith(QLatin1String("sell ")) || sold) continue;
            sold = true;
            const int count = line.mid(5).trimmed().toInt();
            selling.emplace(till.sellAll(count, timed, pauseMs, *client, finishWhenSent));
        }
    });
    return app.exec();
}
