// One start of the application's database in a process of its own, for open_check_bench.cpp:
// what the window's thread waits for and what the process holds in memory are then this
// start's alone. Usage: open_check_child FILE MODE, MODE one of
//   leave-killed   open, write one order, end without closing anything (as a till killed)
//   leave-closed   open, write one order, close the store and end
//   start          open as the application does, read the shop, write one order (the
//                  cashier's first sale, which goes once the check has passed); prints
//                  the figures
//   start-checked  the same with the check on the store's connection before the first read
//                  (how a start after a kill ran before the check had a thread)
// The figures, one line: the first read's time from the start, how long the sale's call held
// the thread, when the sale was written (both from the first read), in µs; VmRSS at the first
// read, VmHWM at the verdict (before the sale is written) and at the end, in kB.
#include "app_indexes/application_indexes.h"
#include "clock/clock.h"
#include "docdb/local_client.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <unistd.h>

using namespace docdb;

namespace {

// A line of /proc/self/status ("VmRSS", "VmHWM"), in kB.
qint64 statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

QCoro::Task<void> writeOrder(LocalClient& client) {
    const QString id = QStringLiteral("child-%1").arg(newOperationId());
    std::vector<Write> writes{Write{Write::Kind::Set, QStringLiteral("commandes/") + id,
                                    Map{{"id", id}, {"boutique", Map{{"id", "B1"}}}, {"total", 1000}}, {}}};
    co_await client.commit(std::move(writes), newOperationId());
}

int fail(const char* what) {
    std::fprintf(stderr, "open_check_child: %s\n", what);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return fail("usage: open_check_child FILE MODE");
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QByteArray mode = argv[2];
    platform::SystemClock clock;
    try {
        if (mode == "leave-killed" || mode == "leave-closed") {
            auto client = openApplicationDatabase(file, clock);
            QCoro::waitFor(writeOrder(*client));
            if (mode == "leave-killed") ::_exit(0);
            return 0;
        }
        if (mode != "start" && mode != "start-checked") return fail("unknown mode");
        QElapsedTimer clockRuns;
        clockRuns.start();
        auto client = openApplicationDatabase(file, clock);
        if (mode == "start-checked" && !client->checkIntegrity().ok) return fail("the file failed its check");
        const DocumentSnapshot shop = QCoro::waitFor(client->getDocument(QStringLiteral("boutiques/B1"), Source::Default));
        if (!shop.exists()) return fail("no shop document");
        const qint64 firstRead = clockRuns.nsecsElapsed() / 1000;
        const qint64 rss = statusKb("VmRSS");
        // The peak up to the verdict, the check's own memory in it, before the sale's commit
        // (queued behind this) adds the store's.
        qint64 checkPeak = 0;
        QCoro::Task<void> verdict = [](LocalClient& c, qint64& peak) -> QCoro::Task<void> {
            co_await c.verdictKnown();
            peak = statusKb("VmHWM");
        }(*client, checkPeak);
        QCoro::Task<void> sale = writeOrder(*client);  // returns once queued, or once written
        const qint64 held = clockRuns.nsecsElapsed() / 1000 - firstRead;
        QCoro::waitFor(std::move(sale));
        QCoro::waitFor(std::move(verdict));
        const qint64 landed = clockRuns.nsecsElapsed() / 1000 - firstRead;
        if (!client->integrity().ok) return fail("the file failed its check");
        std::printf("%lld %lld %lld %lld %lld %lld\n", (long long)firstRead, (long long)held, (long long)landed,
                    (long long)rss, (long long)checkPeak, (long long)statusKb("VmHWM"));
        std::fflush(stdout);
        ::_exit(0);  // the next start is prepared afresh: no close to wait for
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
