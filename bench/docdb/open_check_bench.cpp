// Opening the busy shop's file as the application does (its indexes declared) to the first
// read, beside the time until its integrity check's verdict (when writes may go) and the open
// that checks the file before anything else, as the window's thread once waited after an
// unclean stop. Argument 1: the file's pages dropped from the page cache first, as after a
// reboot. BM_StartBusyShop: a whole start in a process of its own (open_check_child), after a
// clean stop or a kill.
#include "bench_sync.h"
#include "busy_shop.h"

#include "docdb/local_client.h"

#include <benchmark/benchmark.h>

#include <QProcess>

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

// Runs the child on the shop's copy; its figures when it prints any. The child can be another
// build's (DORVIK_OPEN_CHECK_CHILD), to compare two versions on the same file in one run.
std::vector<qint64> runChild(const QString& mode) {
    const QString set = qEnvironmentVariable("DORVIK_OPEN_CHECK_CHILD");
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(set.isEmpty() ? QStringLiteral(DORVIK_OPEN_CHECK_CHILD) : set, {shop().databaseFile(), mode});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("open_check_child " + mode.toStdString() + " failed");
    std::vector<qint64> figures;
    for (const QByteArray& f : child.readAllStandardOutput().trimmed().split(' ')) figures.push_back(f.toLongLong());
    return figures;
}

// The start to the first read, in a fresh process: argument 0 after a clean stop, 1 after a
// kill (the open marker and the killed run's log left), 2 after a kill as it ran before, the
// check first on the store's connection. Counters: the cashier's first sale, issued at the
// first read (how long its call held the window's thread; when it was written, from the first
// read), the resident memory at the first read, the peak up to the check's verdict and the
// process's peak with the sale written.
void BM_StartBusyShop(benchmark::State& state) {
    shop();
    const int mode = int(state.range(0));
    double held = 0, landed = 0, rss = 0, checkPeak = 0, peak = 0;
    for (auto _ : state) {
        runChild(mode == 0 ? QStringLiteral("leave-closed") : QStringLiteral("leave-killed"));
        const std::vector<qint64> f = runChild(mode == 2 ? QStringLiteral("start-checked") : QStringLiteral("start"));
        if (f.size() != 6) throw std::runtime_error("open_check_child printed no figures");
        state.SetIterationTime(double(f[0]) / 1e6);
        held += double(f[1]) / 1000;
        landed += double(f[2]) / 1000;
        rss += double(f[3]) / 1024;
        checkPeak += double(f[4]) / 1024;
        peak += double(f[5]) / 1024;
    }
    const double n = double(state.iterations());
    state.counters["sale_held_ms"] = held / n;
    state.counters["sale_written_ms"] = landed / n;
    state.counters["rss_first_read_MB"] = rss / n;
    state.counters["peak_to_verdict_MB"] = checkPeak / n;
    state.counters["peak_MB"] = peak / n;
    state.SetLabel(mode == 0 ? "after a clean stop" : mode == 1 ? "after a kill" : "after a kill, checked first");
}

}  // namespace

BENCHMARK(BM_StartBusyShop)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_OpenBusyShop_Commit)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_OpenBusyShop_FirstRead)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_OpenBusyShop_UntilVerdict)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OpenBusyShop_CheckedFirst)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
