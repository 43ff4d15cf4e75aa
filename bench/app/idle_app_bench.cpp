// The application left alone once started, signed in: the real binary in a process of its own
// on a data folder made for it (the busy shop's file, its order back-fill done as on a till that
// has run before or still to walk, or a fresh shop's with only the shop and its owner), the two
// started together so that both see the same machine. After a warm-up (DORVIK_IDLE_WARMUP_S,
// 60 s by default)
// each process's CPU is read over a window (DORVIK_IDLE_WINDOW_S, 60 s) and its resident
// memory at the window's end.
#include "app_home.h"
#include "bench_figures.h"
#include "bench_process.h"
#include "busy_shop.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QThread>

#include <unistd.h>

#include <stdexcept>

namespace {

int secondsFromEnv(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// The CPU seconds a process has used, and what it holds resident (all, anonymous, file pages),
// in KiB, from /proc.
struct ProcessFigures {
    double cpuSeconds = 0;
    qint64 rssKiB = 0, anonKiB = 0, fileKiB = 0;
};

ProcessFigures figuresOf(qint64 pid) {
    ProcessFigures f;
    f.cpuSeconds = processCpuSeconds(pid);
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) throw std::runtime_error("the application process is gone");
    for (const QByteArray& l : status.readAll().split('\n')) {
        const auto kib = [&l] { return l.simplified().split(' ').value(1).toLongLong(); };
        if (l.startsWith("VmRSS:")) f.rssKiB = kib();
        else if (l.startsWith("RssAnon:")) f.anonKiB = kib();
        else if (l.startsWith("RssFile:")) f.fileKiB = kib();
    }
    return f;
}

// The application of this build, or another build's (DORVIK_IDLE_APP), to compare two versions
// on the same folders in one run.
QString binary() {
    const QString set = qEnvironmentVariable("DORVIK_IDLE_APP");
    return set.isEmpty() ? QStringLiteral(DORVIK_APP_BINARY) : set;
}

class IdleApp {
public:
    explicit IdleApp(const AppHome& home) {
        process_.setProcessEnvironment(home.environment());
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start(binary(), {});
        if (!process_.waitForStarted(30000)) throw std::runtime_error("the application did not start");
    }
    ~IdleApp() {
        process_.terminate();
        if (!process_.waitForFinished(10000)) process_.kill();
        process_.waitForFinished(10000);
    }
    ProcessFigures figures() const {
        if (process_.state() != QProcess::Running) throw std::runtime_error("the application stopped while idle");
        return figuresOf(process_.processId());
    }

private:
    QProcess process_;
};

// Sleeps in the bench's own thread: the children run on their own.
void waitSeconds(int s) { QThread::sleep(static_cast<unsigned long>(s)); }

// Argument 1: the busy shop's back-fill still to walk (about two minutes at 100,000 orders), the
// warm-up then DORVIK_IDLE_WALK_WARMUP_S, 240 s by default. Counters: per process, the CPU
// seconds a minute over the window, the resident memory at its end and its anonymous and
// file-backed parts; the busy shop's memory over the fresh one's.
void BM_IdleApp(benchmark::State& state) {
    const bool walk = state.range(0) != 0;
    const int warmup = walk ? secondsFromEnv("DORVIK_IDLE_WALK_WARMUP_S", 240) : secondsFromEnv("DORVIK_IDLE_WARMUP_S", 60);
    const int window = secondsFromEnv("DORVIK_IDLE_WINDOW_S", 60);
    BusyShop::templateFile();  // made before the clock runs
    for (auto _ : state) {
        state.PauseTiming();
        const AppHome busyHome(walk ? AppHome::Shop::busyWalk : AppHome::Shop::busy), freshHome(AppHome::Shop::fresh);
        state.ResumeTiming();
        IdleApp busy(busyHome), fresh(freshHome);
        waitSeconds(warmup);
        const ProcessFigures busy0 = busy.figures(), fresh0 = fresh.figures();
        waitSeconds(window);
        const ProcessFigures busy1 = busy.figures(), fresh1 = fresh.figures();
        const double perMinute = 60.0 / window;
        state.counters["busy_cpu_s_min"] = (busy1.cpuSeconds - busy0.cpuSeconds) * perMinute;
        state.counters["fresh_cpu_s_min"] = (fresh1.cpuSeconds - fresh0.cpuSeconds) * perMinute;
        state.counters["busy_rss_MB"] = double(busy1.rssKiB) / 1024;
        state.counters["busy_anon_MB"] = double(busy1.anonKiB) / 1024;
        state.counters["busy_file_MB"] = double(busy1.fileKiB) / 1024;
        state.counters["fresh_rss_MB"] = double(fresh1.rssKiB) / 1024;
        state.counters["fresh_anon_MB"] = double(fresh1.anonKiB) / 1024;
        state.counters["fresh_file_MB"] = double(fresh1.fileKiB) / 1024;
        state.counters["rss_ratio"] = fresh1.rssKiB > 0 ? double(busy1.rssKiB) / double(fresh1.rssKiB) : 0;
    }
    state.SetLabel(QStringLiteral("%1%2 s warm-up, %3 s window").arg(walk ? QStringLiteral("back-fill to walk, ") : QString()).arg(warmup).arg(window).toStdString());
}

}  // namespace

BENCHMARK(BM_IdleApp)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
