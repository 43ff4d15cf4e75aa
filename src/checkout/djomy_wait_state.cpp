/*
 * Checks a typed payer number, and runs the wait for a payment while turning its reports into what
 * a sheet shows. start() launches a coroutine that works on a shared block rather than on the
 * object, so either may end first. Its news comes back through the owner pointer to report() and
 * end(), which store it and emit changed(). Cancelling just raises a flag for the wait to read.
 */
#include "checkout/djomy_wait_state.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"

#include <algorithm>

std::optional<QString> DjomyPhoneSheetState::submit(const QString& typed) {
    const QString number = typed.trimmed();
    if (number.isEmpty()) {
        error_ = trKey("phone_number_required");
        return std::nullopt;
    }
    if (!DjomyShared::isValidGuineaMobilePhone(number)) {
        error_ = trKey("phone_format_error");
        return std::nullopt;
    }
    error_.reset();
    return number;
}

// The clock is kept by address and handed to the coroutine, so it must outlive the wait itself,
// which may run on after this object.
DjomyWaitState::DjomyWaitState(DjomyShared::StatusCheck check, QString reference, platform::Clock& clock)
    : check_(std::move(check)), reference_(std::move(reference)), clock_(&clock) {
    shared_->owner = this;
}

DjomyWaitState::~DjomyWaitState() {
    // The coroutine holds its own share of this block; a null owner makes a late report or result
    // drop instead of reaching a destroyed object.
    shared_->owner = nullptr;
    shared_->cancelled = true;
}

void DjomyWaitState::start() {
    if (started_) return;
    started_ = true;
    // Runs on by itself; its reports and its end come back through shared_ while this lives.
    runInBackground(run(shared_, check_, reference_, clock_));
}

QCoro::Task<void> DjomyWaitState::run(std::shared_ptr<Shared> shared, DjomyShared::StatusCheck check, QString reference,
                                      platform::Clock* clock) {
    DjomyShared::Progress progress = [shared](const std::optional<DjomyPaymentResponse>& r, qint64 ms) {
        if (shared->owner) shared->owner->report(r, ms);
    };
    DjomyShared::Cancelled cancelled = [shared] { return shared->cancelled; };
    QCoro::Task<DjomyWaitResult> wait = DjomyShared::waitForValidation(reference, check, progress, cancelled, *clock);
    const DjomyWaitResult result = co_await wait;
    if (shared->owner) shared->owner->end(result);
}

void DjomyWaitState::cancel() {
    if (result_ || cancelled_) return;
    cancelled_ = true;
    // cancelled_ changes the button at once; this flag is the one the wait reads.
    shared_->cancelled = true;
    emit changed();
}

void DjomyWaitState::report(const std::optional<DjomyPaymentResponse>& response, qint64 elapsedMs) {
    // Kept apart from status_, because a report without a response empties the status yet must
    // still show the pending badge.
    reported_ = true;
    elapsedMs_ = elapsedMs;
    status_ = response ? response->status : std::nullopt;
    emit changed();
}

void DjomyWaitState::end(const DjomyWaitResult& result) {
    // Stored before the signals, so a slot that reads result() or cancelEnabled() already sees the
    // wait as ended.
    result_ = result;
    emit changed();
    emit finished(result);
}

std::optional<QString> DjomyWaitState::statusLabel() const {
    if (!reported_) return std::nullopt;
    return formatStatus(status_);
}

DjomyWaitState::Tone DjomyWaitState::statusTone() const { return toneOf(status_); }
QString DjomyWaitState::remaining() const { return formatRemaining(elapsedMs_); }

std::optional<double> DjomyWaitState::progress() const {
    const double p = progressOf(elapsedMs_);
    if (p <= 0) return std::nullopt;
    return p;
}

QString DjomyWaitState::cancelLabelKey() const { return cancelled_ ? trKey("djomy_cancelling") : trKey("cancel"); }

QString DjomyWaitState::formatStatus(const std::optional<QString>& status) {
    if (!status || status->isEmpty()) return trKey("djomy_status_pending");
    const QString up = status->toUpper();
    if (up == QLatin1String("PENDING") || up == QLatin1String("CREATED")) return trKey("djomy_status_pending");
    if (up == QLatin1String("SUCCESS") || up == QLatin1String("CAPTURED")) return trKey("djomy_status_success");
    if (up == QLatin1String("FAILED")) return trKey("djomy_status_failed");
    return *status;
}

DjomyWaitState::Tone DjomyWaitState::toneOf(const std::optional<QString>& status) {
    // An unknown or missing status counts as waiting, so a new provider word does not look like a
    // failure.
    const QString up = status.value_or(QString()).toUpper();
    if (up == QLatin1String("SUCCESS") || up == QLatin1String("CAPTURED")) return Tone::success;
    if (up == QLatin1String("FAILED")) return Tone::failure;
    return Tone::waiting;
}

QString DjomyWaitState::formatRemaining(qint64 elapsedMs) {
    const qint64 remaining = DjomyShared::kWaitLimitMs - elapsedMs;
    if (remaining < 0) return QStringLiteral("00:00");
    const qint64 secs = remaining / 1000;
    // 125400 ms left is 125 whole seconds, shown as "02:05".
    return QStringLiteral("%1:%2").arg((secs / 60) % 60, 2, 10, QLatin1Char('0')).arg(secs % 60, 2, 10, QLatin1Char('0'));
}

double DjomyWaitState::progressOf(qint64 elapsedMs) {
    // Both sides are cut to whole seconds: with a limit of 120000 ms, 30900 ms gives 30 / 120 =
    // 0.25, and anything under a second gives 0, which progress() turns into no value.
    const double p = double(elapsedMs / 1000) / double(DjomyShared::kWaitLimitMs / 1000);
    return std::clamp(p, 0.0, 1.0);
}
