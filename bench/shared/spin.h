#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

// Runs the event loop until done() holds; false when it did not within maxMs. It sleeps until
// the next event rather than polling, so a bench waiting here leaves its core to the work it
// measures; the short timer looks again at a condition no event tells of.
template <typename F>
bool spin(F done, int maxMs = 20'000) {
    QElapsedTimer t;
    t.start();
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (t.elapsed() > maxMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}
