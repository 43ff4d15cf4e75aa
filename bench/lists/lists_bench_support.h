#pragma once

#include "bench_process.h"
#include "foundation/navigator.h"
#include "foundation/query_list_model.h"
#include "session/session_user_source.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <functional>

namespace lists_bench {

// The signed-in administrator every page is opened for.
const SessionUserSource& session();
// A navigator that goes nowhere: the benches open no second screen.
Navigator& navigator();

// Until the list's current query has answered and its first page is filled.
void untilListReady(QueryListModel& list);
// Until done() holds, woken by sender's signal (and by any event).
template <class Sender, class Signal>
void untilTrue(const std::function<bool()>& done, Sender* sender, Signal signal) {
    while (!done()) {
        QEventLoop loop;
        QObject::connect(sender, signal, &loop, &QEventLoop::quit);
        if (done()) break;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
}
// The deletions a page's teardown posted, done.
inline void settleDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace lists_bench
