#pragma once

#include "docdb/database.h"
#include "test_util.h"

#include <QElapsedTimer>
#include <QString>

#include <vector>

#include <benchmark/benchmark.h>

// Each iteration of the benchmark one read of the document from the server (no cache), timed
// by hand for manual time; the read times in ms, in the order taken.
template <typename Device>
std::vector<double> timedServerReads(benchmark::State& state, Device& till, const QString& path) {
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto reading = till->getDocument(path, docdb::Source::Server);
        const docdb::DocumentSnapshot snap = await(std::move(reading));
        if (!snap.exists()) state.SkipWithError("the read came back empty");
        const double elapsed = double(t.nsecsElapsed()) / 1e6;
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1e3);
    }
    return ms;
}
