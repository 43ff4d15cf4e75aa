#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

// Turns the first of several outcomes (a signal of success, one of failure) into one awaitable.
class SignalGate : public QObject {
    Q_OBJECT
signals:
    void done(bool ok);
};

// True when the gate passed with success within the time; false on failure or time-out.
QCoro::Task<bool> passGate(SignalGate& gate, int timeoutMs);
