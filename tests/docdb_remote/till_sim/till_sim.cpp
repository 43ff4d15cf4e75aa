// A till of a shared deployment as its own process, for the multi-till test and bench: it
// opens its cache file and the server, reads the products and its cash session, says "ready",
// then sells on "sell <n>" from standard input (each sale one batch: the order, the stock
// decrement and the cash line), says "queued" once the sales are in its outbox and "done" once
// the server has taken them all, and ends. DORVIK_TILL_DIE_AFTER_APPLIED=1 makes it kill itself
// with SIGKILL as soon as the server has applied its first batch, before the till hears back.
// DORVIK_TILL_WATCH=<prefix> makes it follow the orders whose id starts so (another till's),
// saying "seen <n>" at each new count, and stay after "done" until its input ends.
#include "clock/clock.h"
#include "docdb/database.h"
#include "docdb/remote/remote_client.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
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

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

Write update(const QString& path, Map fields) {
    Write w;
    w.kind = Write::Kind::Update;
    w.path = path;
    w.data = std::move(fields);
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 7) {
        std::fputs("till_sim <server root> <cache file> <till> <shop> <cash session id> <product,...>\n", stderr);
        return 2;
    }
    const QUrl server(args[1]);
    const QString cacheFile = args[2], till = args[3], shop = args[4], caisse = args[5];
    const QStringList products = args[6].split(QLatin1Char(','));
    const QString token = qEnvironmentVariable("DORVIK_TILL_TOKEN");

    platform::SystemClock clock;
    remote::RemoteClient::Options o;
    o.retryFirstMs = 50;
    o.retryMaxMs = 500;
    o.heartbeatMs = 1000;
    o.heartbeatTimeoutMs = 1000;
    std::shared_ptr<remote::Transport> transport = std::make_shared<remote::HttpTransport>(server, [token] { return token; }, clock);
    if (qEnvironmentVariableIntValue("DORVIK_TILL_DIE_AFTER_APPLIED")) transport = std::make_shared<DyingTransport>(transport);
    auto client = remote::RemoteClient::create(LocalClient::open(cacheFile, clock), transport, o);
    Database db(client);

    bool sold = false;
    const QString watched = qEnvironmentVariable("DORVIK_TILL_WATCH");
    auto finishWhenSent = [&] {
        auto* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, &app, [&, poll] {
            if (client->pendingBatches() == 0) {
                poll->stop();
                say("done");
                if (watched.isEmpty()) app.quit();
            }
        });
        poll->start(20);
    };
    if (!watched.isEmpty()) {
        QuerySpec orders;
        orders.collectionPath = QStringLiteral("commandes");
        auto seen = std::make_shared<qsizetype>(-1);
        client->listenQuery(
            orders, MetadataChanges::Exclude,
            [watched, seen](const QuerySnapshot& snap) {
                qsizetype n = 0;
                for (const auto& d : snap.docs())
                    if (d.id().startsWith(watched)) ++n;
                if (n == *seen) return;
                *seen = n;
                std::printf("seen %lld\n", static_cast<long long>(n));
                std::fflush(stdout);
            },
            [](const Error& e) { std::fprintf(stderr, "till_sim: the orders' listener failed: %s\n", qPrintable(e.message())); });
    }

    // Reads what the sales update while the server is there; a restart finds them cached.
    auto prepare = [&]() -> QCoro::Task<void> {
        if (client->pendingBatches() > 0) {
            say("replaying");
            finishWhenSent();
            co_return;
        }
        for (const auto& p : products) {
            auto read = db.doc(QStringLiteral("produits/") + p).get();
            co_await read;
        }
        auto session = db.doc(QStringLiteral("caisses/") + caisse).get();
        co_await session;
        say("ready");
    };
    auto started = prepare();
    (void)started;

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
        const QString line = QString::fromUtf8(buf).trimmed();
        if (!line.startsWith(QLatin1String("sell ")) || sold) return;
        sold = true;
        const int count = line.mid(5).toInt();
        for (int i = 0; i < count; ++i) {
            const QString product = products[i % products.size()];
            const int qty = 1 + i % 3;
            const qint64 amount = 1000 * qty;
            Map order;
            order.insert(QStringLiteral("boutique"), Map{{QStringLiteral("id"), shop}});
            order.insert(QStringLiteral("caisse_id"), caisse);
            order.insert(QStringLiteral("numero"), i);
            order.insert(QStringLiteral("total"), amount);
            order.insert(QStringLiteral("lignes"), Array{Value(Map{{QStringLiteral("produit"), product}, {QStringLiteral("quantite"), qty}})});
            Write w;
            w.kind = Write::Kind::Create;
            w.path = QStringLiteral("commandes/%1-%2").arg(till).arg(i);
            w.data = order;
            std::vector<Write> batch{w, update(QStringLiteral("produits/") + product, Map{{QStringLiteral("stock"), FieldValue::increment(-qty)}}),
                                     update(QStringLiteral("caisses/") + caisse,
                                            Map{{QStringLiteral("total_ventes"), FieldValue::increment(amount)},
                                                {QStringLiteral("nombre_ventes"), FieldValue::increment(1)}})};
            auto task = client->commit(std::move(batch), newOperationId());
            (void)task;
        }
        say("queued");
        finishWhenSent();
    });
    return app.exec();
}
