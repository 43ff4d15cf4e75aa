#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

// Runs the event loop until done() holds; false when it did not within maxMs.
template <typename F>
bool spin(F done, int maxMs = 20'000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > maxMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}
