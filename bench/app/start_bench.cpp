// A new install's first start against a later one: the application (bench/app/start_child.cpp)
// started on an empty data folder, as a new install's first start finds it, and on a fresh
// shop's folder signed in, as every later start; beside them a plain Qt window. Each is timed
// from the process's start until its window's first frame is painted, all three in turn in each
// iteration so that they see the same machine.
#include "app_home.h"
#include "bench_figures.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>

#include <memory>
#include <stdexcept>

namespace {

// This build's child, or another build's (DORVIK_START_APP), to compare two versions in one run.
QString child() {
    const QString set = qEnvironmentVariable("DORVIK_START_APP");
    return set.isEmpty() ? QStringLiteral(DORVIK_START_CHILD) : set;
}

// Milliseconds from the process's start to its first painted frame; home null: the plain window.
double startMs(const AppHome* home) {
    QProcess app;
    if (home) app.setProcessEnvironment(home->environment());
    else {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        app.setProcessEnvironment(env);
    }
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    app.start(child(), home ? QStringList{} : QStringList{QStringLiteral("bare")});
    constexpr qint64 kDeadlineMs = 60000;
    while (!app.canReadLine()) {
        const qint64 left = kDeadlineMs - t.elapsed();
        if (left <= 0 || !app.waitForReadyRead(int(left))) {
            app.kill();
            app.waitForFinished();
            throw std::runtime_error("the application showed no window");
        }
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (app.readLine().trimmed() != "painted") throw std::runtime_error("the application said something else");
    if (!app.waitForFinished(30000)) {
        app.kill();
        app.waitForFinished();
    }
    return ms;
}

// Manual time: the empty folder's start. Counters: the medians of the three, the empty folder's
// over the signed-in start's, and each over the plain window's.
void BM_Start_EmptyFolder_VsSignedIn(benchmark::State& state) {
    const AppHome signedIn(AppHome::Shop::fresh);
    startMs(&signedIn);  // its first start's one-time work done before any timing
    startMs(nullptr);
    std::vector<double> bare, later, first;
    for (auto _ : state) {
        state.PauseTiming();
        auto empty = std::make_unique<AppHome>(AppHome::Shop::none);
        state.ResumeTiming();
        bare.push_back(startMs(nullptr));
        later.push_back(startMs(&signedIn));
        first.push_back(startMs(empty.get()));
        state.SetIterationTime(first.back() / 1e3);
        state.PauseTiming();
        empty.reset();
        state.ResumeTiming();
    }
    state.counters["bare_ms"] = median(bare);
    state.counters["signed_in_ms"] = median(later);
    state.counters["empty_ms"] = median(first);
    state.counters["empty_vs_signed_in"] = median(first) / median(later);
    state.counters["signed_in_vs_bare"] = median(later) / median(bare);
    state.counters["empty_vs_bare"] = median(first) / median(bare);
}
BENCHMARK(BM_Start_EmptyFolder_VsSignedIn)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
