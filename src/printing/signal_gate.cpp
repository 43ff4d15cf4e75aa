/*
 * Awaits the gate's next done signal and treats a time-out as failure.
 */
#include "printing/signal_gate.h"

#include <QCoro/QCoroSignal>

QCoro::Task<bool> passGate(SignalGate& gate, int timeoutMs) {
    auto waiting = qCoro(&gate, &SignalGate::done, std::chrono::milliseconds(timeoutMs));
    const std::optional<bool> ok = co_await waiting;
    co_return ok.value_or(false);
}
