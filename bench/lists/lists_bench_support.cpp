/*
 * Stands in for the running app around a page state: a fixed signed-in user, a navigator that goes
 * nowhere, and a wait that runs the event loop until a list is loaded.
 */
#include "lists_bench_support.h"

#include "session/session_user.h"

namespace lists_bench {
namespace {
struct NoNavigator : Navigator {
    void push(const QString&, const docdb::Map& = {}) override {}
    void replaceAll(const QString&, const docdb::Map& = {}) override {}
    void back() override {}
};
}  // namespace

const SessionUserSource& session() {
    // The first call also writes the user to the process's store; the object is never deleted, so
    // the reference holds until exit.
    static FixedSessionUserSource* s = [] {
        auto* src = new FixedSessionUserSource(Utilisateur::fromJson("U1", docdb::Map{{"id", "U1"}, {"nom", "Awa"}, {"entreprise", docdb::Map{{"id", "E1"}}}}));
        LocalSession::setSessionUser(benchProcess().store(), *src->user());
        return src;
    }();
    return *s;
}

Navigator& navigator() {
    static NoNavigator n;
    return n;
}

void untilListReady(QueryListModel& list) {
    // A snapshot alone does not end the wait: the list must also have stopped fetching.
    while (!list.isLoaded() || list.fetching()) {
        QEventLoop loop;
        QObject::connect(&list, &QueryListModel::snapshotApplied, &loop, &QEventLoop::quit);
        QObject::connect(&list, &QueryListModel::failed, &loop, &QEventLoop::quit);
        loop.exec();
        // Failure returns like success, so callers must check the status themselves.
        if (list.status() == QueryListModel::Status::failed) return;
    }
}

}  // namespace lists_bench
