#include <QCoreApplication>

#include <benchmark/benchmark.h>

// Listeners and saves run from the Qt event loop and use the application's folders, so the benchmarks need an application.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
