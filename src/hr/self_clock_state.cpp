/*
 * Runs the loads and clock actions of one employee's sheet as coroutines and signals each change
 * of state through changed(). A clock action that succeeds is followed by a load, so what is shown
 * comes from a fresh read. Two guards keep overlapping calls apart: busy_ for actions, generation_
 * for loads. The object can be destroyed during a wait, so it is reached through a QPointer
 * afterwards.
 */
#include "hr/self_clock_state.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "hr/employer_copy.h"
#include "hr/hr_days.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcSelfClock, "dorvik.hr.self_clock")

QString scsFailureText(const std::exception& e) {
    // The detail is shown only when the key is the unknown-error one and a detail exists;
    // otherwise the translated key says more.
    if (const auto* d = dynamic_cast<const dorvik::Error*>(&e)) {
        if (d->translationKey() != dorvik::kUnknownErrorKey || d->detail().isEmpty()) return AppTranslations::tr(d->translationKey());
        return d->detail();
    }
    return QString::fromUtf8(e.what());
}
}  // namespace

SelfClockState::SelfClockState(HrSources sources, Employer employee, QObject* parent)
    : QObject(parent), sources_(sources), employee_(std::move(employee)), service_(sources) {}

// The order of the tests matters: a failed load leaves the earlier entry in place, so the error
// must be looked at before the entry.
SelfClockState::Mode SelfClockState::mode() const {
    if (loading_) return Mode::loading;
    if (!loadError_.isEmpty()) return Mode::failed;
    if (!entry_ || !entry_->entree) return Mode::clockIn;
    if (!entry_->sortie) return Mode::clockOut;
    return Mode::done;
}

bool SelfClockState::entryOfAnotherDay() const {
    return entry_ && entry_->dateOnly != HrDays::today(sources_.clock);
}

QCoro::Task<void> SelfClockState::load() {
    // A newer load raises the counter; an older one then finds another number after its wait and
    // leaves the state alone.
    const quint64 generation = ++generation_;
    loading_ = true;
    loadError_.clear();
    emit changed();
    QPointer<SelfClockState> self(this);
    std::optional<Pointage> found;
    QString failure;
    try {
        // Today's entry, else yesterday's still open, so that a night shift can be closed.
        auto finding = service_.entryToClose(EmployerCopy::of(employee_));
        found = co_await finding;
    } catch (const std::exception& e) {
        qCWarning(lcSelfClock) << "today's entry not loaded:" << e.what();
        failure = scsFailureText(e);
        // An unreadable message still says something.
        if (failure.isEmpty()) failure = AppTranslations::tr(dorvik::kUnknownErrorKey);
    }
    if (!self || self->generation_ != generation) co_return;
    self->loading_ = false;
    self->loadError_ = failure;
    if (failure.isEmpty()) self->entry_ = found;
    emit self->changed();
}

QCoro::Task<QString> SelfClockState::clockIn() {
    auto acting = act(true);
    co_return co_await acting;
}

QCoro::Task<QString> SelfClockState::clockOut() {
    auto acting = act(false);
    co_return co_await acting;
}

QCoro::Task<QString> SelfClockState::act(bool in) {
    if (busy_) co_return QString();
    busy_ = true;
    emit changed();
    QPointer<SelfClockState> self(this);
    QString failure;
    std::optional<Pointage> written;
    try {
        const EmployerCopy copy = EmployerCopy::of(employee_);
        if (in) {
            auto clocking = service_.clockIn(copy);
            written = co_await clocking;
        } else {
            auto clocking = service_.clockOut(copy);
            written = co_await clocking;
        }
    } catch (const std::exception& e) {
        qCWarning(lcSelfClock) << (in ? "clock-in" : "clock-out") << "failed:" << e.what();
        failure = scsFailureText(e);
        // An empty text means success from here on, so an exception without a message must be
        // given one.
        if (failure.isEmpty()) failure = AppTranslations::tr(dorvik::kUnknownErrorKey);
    }
    if (!self) co_return failure;
    if (failure.isEmpty()) {
        self->clocked_ = true;
        // busy_ stays set during this reload, so no new action starts from an entry about to be
        // replaced.
        auto loading = self->load();
        co_await loading;
        if (!self) co_return failure;
        // Yesterday's night shift, once closed, is no longer the entry to close: keep showing it
        // with its total rather than an empty day.
        if (!in && !self->entry_ && self->loadError_.isEmpty() && written) self->entry_ = written;
    }
    self->busy_ = false;
    emit self->changed();
    co_return failure;
}

// The decimals are hundredths of an hour, not minutes: 465 minutes give "7.75h".
QString SelfClockState::totalText(qint64 minutes) { return QString::number(double(minutes) / 60.0, 'f', 2) + QLatin1Char('h'); }
