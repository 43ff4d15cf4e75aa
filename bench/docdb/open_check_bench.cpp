// Opening the busy shop's file as the application does (its indexes declared) to the first
// read, beside the time until its integrity check's verdict (when writes may go) and the open
// that checks the file before anything else, as the window's thread once waited after an
// unclean stop. Argument 1: the file's pages dropped from the page cache first, as after a
// reboot.
#include "bench_sync.h"
#include "busy_shop.h"

#include "docdb/local_client.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

using namespace docdb;

namespace {

BusyShop& shop() {
    static BusyShop s;
    return s;
}

// Only this file's pages leave the cache: the rest of the machine keeps its own.
void dropFromCache(const QString& file) {
    const int fd = ::open(file.toLocal8Bit().constData(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("cannot open the busy shop's copy");
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void readShop(LocalClient& client) {
    const DocumentSnapshot doc = bench::sync(client.getDocument(QStringLiteral("boutiques/") + BusyShop::shopId, Source::Default));
    if (!doc.exists()) throw std::runtime_error("the busy shop has no shop document");
}

template <typename Body>
void eachOpen(benchmark::State& state, Body body) {
    BusyShop& s = shop();  // made (or copied) before the clock runs
    const bool cold = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold) dropFromCache(s.databaseFile());
        state.ResumeTiming();
        auto client = s.open();
        body(*client);
        state.PauseTiming();
        client.reset();  // stops a check still running
        state.ResumeTiming();
    }
    state.SetLabel(cold ? "cold" : "warm");
}

// The window's wait: open, indexes declared, the shop read; the check still runs meanwhile.
void BM_OpenBusyShop_FirstRead(benchmark::State& state) {
    eachOpen(state, [](LocalClient& client) { readShop(client); });
}

// Until a write could go: the first read, then the check's verdict.
void BM_OpenBusyShop_UntilVerdict(benchmark::State& state) {
    eachOpen(state, [](LocalClient& client) {
        readShop(client);
        if (!client.integrity().ok) throw std::runtime_error("the busy shop failed its check");
    });
}

// The check on the store's own connection before the first read.
void BM_OpenBusyShop_CheckedFirst(benchmark::State& state) {
    eachOpen(state, [](LocalClient& client) {
        if (!client.checkIntegrity().ok) throw std::runtime_error("the busy shop failed its check");
        readShop(client);
    });
}

// One small order, written after the open's check has given its verdict.
void commitOneOrder(LocalClient& client) {
    static int n = 0;
    const QString id = QStringLiteral("bench-commit-%1").arg(n++);
    std::vector<Write> writes{Write{Write::Kind::Set, QStringLiteral("commandes/") + id,
                                    Map{{"id", id}, {"boutique", Map{{"id", BusyShop::shopId}}}, {"total", 1000}}, {}}};
    bench::sync(client.commit(std::move(writes), newOperationId()));
}

// The open's first commit (which clears what the file holds of indexes no longer declared)
// against its second, the same write: the first paid once for every index row of the file.
void BM_OpenBusyShop_Commit(benchmark::State& state) {
    BusyShop& s = shop();
    const bool second = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto client = s.open();
        readShop(*client);
        if (!client->integrity().ok) throw std::runtime_error("the busy shop failed its check");
        if (second) commitOneOrder(*client);
        state.ResumeTiming();
        commitOneOrder(*client);
        state.PauseTiming();
        client.reset();
        state.ResumeTiming();
    }
    state.SetLabel(second ? "second commit" : "first commit");
}

}  // namespace

BENCHMARK(BM_OpenBusyShop_Commit)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_OpenBusyShop_FirstRead)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_OpenBusyShop_UntilVerdict)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OpenBusyShop_CheckedFirst)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
