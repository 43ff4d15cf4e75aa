// A till's read from the shared server while clients guess passwords on the same server.
#include "docdb/database.h"
#include "loopback_post.h"
#include "support/remote_server.h"
#include "test_util.h"
#include "timed_reads.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

using namespace docdb;

namespace {

constexpr int kGuessers = 8;
constexpr int kMaxGuessesEach = 20'000;  // bounds the traffic whatever the run's length

constexpr auto kGuessed = "guessed@elsewhere.test";
const QByteArray kJson = "Content-Type: application/json\r\n";

// One client guessing an account's password over and over, each guess after the answer to the
// one before, as a script would; on a thread of its own.
void guess(quint16 port, int who, const std::atomic<bool>& stop, std::atomic<int>& sent, std::atomic<int>& finished) {
    for (int i = 0; i < kMaxGuessesEach && !stop.load(); ++i) {
        postBlocking(port, "/api/auth/sign-in",
                     QStringLiteral(R"({"email":"%1","password":"guess-%2-%3"})").arg(kGuessed).arg(who).arg(i).toUtf8(),
                     kJson);
        sent.fetch_add(1);
    }
    finished.fetch_add(1);
}

// Reads of one document from the server (no cache), each timed; the median is the figure.
void readWhileGuessing(benchmark::State& state, int guessers) {
    RemoteTestServer server(RemoteTestServer::openPolicy());
    await(server.store->commit({Write{Write::Kind::Set, "produits/p0", Map{{"stock", 1'000}}, {}}}, QString()));
    auto till = server.connectedDevice();
    // Made through the server, so that its hash has the deployment's cost, as a real account's.
    const quint16 port = quint16(server.root.port());
    std::atomic<bool> made{false};
    std::thread signUp([&] {
        postBlocking(port, "/api/auth/sign-up", QStringLiteral(R"({"email":"%1","password":"secret-1"})").arg(kGuessed).toUtf8(),
                     kJson);
        made = true;
    });
    while (!made.load()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    signUp.join();
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0}, finished{0};
    std::vector<std::thread> threads;
    for (int g = 0; g < guessers; ++g)
        threads.emplace_back(guess, port, g, std::cref(stop), std::ref(sent), std::ref(finished));
    std::vector<double> ms = timedServerReads(state, till, QStringLiteral("produits/p0"));
    stop = true;
    // The guessers' last answers need the server's loop.
    while (finished.load() < guessers) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (auto& th : threads) th.join();
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0.0 : ms[ms.size() / 2];
    state.counters["guesses"] = sent.load();
}

void BM_TillReadQuiet(benchmark::State& state) { readWhileGuessing(state, 0); }
BENCHMARK(BM_TillReadQuiet)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_TillReadWhile8ClientsGuessPasswords(benchmark::State& state) { readWhileGuessing(state, kGuessers); }
BENCHMARK(BM_TillReadWhile8ClientsGuessPasswords)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
