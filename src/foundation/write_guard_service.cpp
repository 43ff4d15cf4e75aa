/*
 * Turns reachability reports into one verdict and keeps the server and outbox figures shown beside
 * it. A connected report applies at once, while another status starts a timer whose check decides.
 * Answers that arrive later are tied to generation_, which each report raises, so an answer from
 * an older generation changes nothing. The setters emit only on a real change, and they store the
 * new value first, so a listener reads the current one.
 */
#include "foundation/write_guard_service.h"

#include "clock/clock.h"
#include "docdb/types.h"

#include <QPointer>

WriteGuardService::WriteGuardService(platform::Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

WriteGuardService::~WriteGuardService() {
    QObject::disconnect(subscription_);
    confirmTimer_.reset();
}

QCoro::Task<WriteGuardService*> WriteGuardService::init(std::shared_ptr<platform::Reachability> reachability) {
    // Dropped first, so a second init does not leave two subscriptions delivering each change.
    QObject::disconnect(subscription_);
    reachability_ = reachability;
    const qint64 startGeneration = generation_;

    const bool reachable = co_await reachability->isInternetReachable();
    // A reset (tests) or a second init while asking makes this answer stale.
    if (reachability_ == reachability && generation_ == startGeneration) {
        if (reachable) setState(WriteConnectivityState::online);
        else scheduleConfirmation();
    }
    // The subscription depends on the source alone, not on the generation: a reset or another init
    // meanwhile has replaced reachability_, and the old source must not be followed then.
    if (reachability_ == reachability) {
        subscription_ = connect(reachability.get(), &platform::Reachability::statusChanged, this,
                                &WriteGuardService::onStatus);
    }
    co_return this;
}

void WriteGuardService::onStatus(platform::Reachability::Status status) {
    if (status == platform::Reachability::Status::connected) {
        ++generation_;
        confirmTimer_.reset();
        setState(WriteConnectivityState::online);
        // A returning network also ends the server-away state, so writes wait for the server
        // again.
        reportServerAnswered();
    } else {
        scheduleConfirmation();
    }
}

void WriteGuardService::scheduleConfirmation() {
    // Raising the generation disowns a check already under way, and the new timer starts the delay
    // afresh. With reports at 0 and 2000 ms, the check that counts begins at 5000 ms.
    const qint64 g = ++generation_;
    confirmTimer_.reset();
    auto reachability = reachability_;
    confirmTimer_ = clock_.singleShot(kConfirmDelayMs, [this, reachability, g] {
        confirm(this, reachability, g);  // detached; its answer applies only while g is current
    });
}

// The source is held by value, so it stays alive until it answers even if reset() lets go of
// reachability_.
QCoro::Task<void> WriteGuardService::confirm(WriteGuardService* self, std::shared_ptr<platform::Reachability> r,
                                             qint64 g) {
    if (!r) co_return;
    const bool reachable = co_await r->isInternetReachable();
    // A report or reset during the wait has raised the generation, and its newer state must not be
    // overwritten by this answer.
    if (self->generation_ != g) co_return;
    self->setState(reachable ? WriteConnectivityState::online : WriteConnectivityState::offline);
}

void WriteGuardService::setState(WriteConnectivityState s) {
    if (state_ == s) return;
    state_ = s;
    emit stateChanged(s);
}

void WriteGuardService::reportServerAway() {
    if (serverAway_) return;
    serverAway_ = true;
    emit serverAwayChanged(true);
}

void WriteGuardService::reportServerAnswered() {
    if (!serverAway_) return;
    serverAway_ = false;
    emit serverAwayChanged(false);
}

void WriteGuardService::setWritesWaitingForServer(bool waiting) {
    if (writesWaiting_ == waiting) return;
    writesWaiting_ = waiting;
    emit writesWaitingChanged(waiting);
}

void WriteGuardService::setServerLinkUp(bool up) {
    if (serverLinkUp_ == up) return;
    serverLinkUp_ = up;
    emit serverLinkChanged(up);
}

void WriteGuardService::setPendingWrites(int writes) {
    if (pendingWrites_ == writes) return;
    pendingWrites_ = writes;
    emit pendingWritesChanged(writes);
}

// A change in the sales count alone also emits, though the signal carries only the number of
// writes; a listener reads refusedSales() for the other figure.
void WriteGuardService::setRefusedWrites(int writes, int sales) {
    if (refusedWrites_ == writes && refusedSales_ == sales) return;
    refusedWrites_ = writes;
    refusedSales_ = sales;
    emit refusedWritesChanged(writes);
}

QString WriteGuardService::errorText(const std::exception& error) {
    // Tested first because what() alone would lose the form that database errors are reported in.
    if (auto* e = dynamic_cast<const docdb::Error*>(&error)) return e->toString();
    return QString::fromUtf8(error.what());
}

QString WriteGuardService::errorText(const std::exception_ptr& error) {
    if (!error) return QString();
    // The error behind an exception_ptr can only be examined by throwing it again; one that is not
    // a std::exception gets a fixed text.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void WriteGuardService::reportWriteError(const QString& label, const std::exception& error) {
    reportWriteErrorText(label, errorText(error));
}

void WriteGuardService::reportWriteError(const QString& label, const std::exception_ptr& error) {
    reportWriteErrorText(label, errorText(error));
}

void WriteGuardService::reportWriteErrorText(const QString& label, const QString& text) {
    // An empty label would hide the failure from the indicator; the error's text is kept then.
    const QString value = label.isEmpty() ? text : label;
    // The same label twice in a row emits once, even if the errors behind it differ.
    if (lastWriteError_ == value) return;
    lastWriteError_ = value;
    emit lastWriteErrorChanged(value);
}

// Fields are assigned directly instead of through the setters, so listeners get no change signals
// from this.
void WriteGuardService::reset() {
    QObject::disconnect(subscription_);
    confirmTimer_.reset();
    reachability_.reset();
    ++generation_;  // checks still running answer into a generation that is gone
    state_ = WriteConnectivityState::checking;
    lastWriteError_.reset();
    serverAway_ = false;
    writesWaiting_ = false;
    pendingWrites_ = 0;
    serverLinkUp_ = true;
}
