/*
 * Runs the archiving job for a dialog and turns its progress and result into texts and signals.
 * Each call of run() opens a numbered attempt, gives the job a listener for its progress, and ends
 * in success or in the failed view.
 */
#include "currency_archive/currency_archive_progress_state.h"

#include "currency_archive/currency_archive_error.h"
#include "foundation/app_translations.h"

#include <QPointer>

CurrencyArchiveProgressState::CurrencyArchiveProgressState(Job job, QObject* parent) : QObject(parent), job_(std::move(job)) {}

QString CurrencyArchiveProgressState::phaseKey(const QString& phase) {
    namespace P = CurrencyArchivePhase;
    // The phase name becomes part of a translation key, so a name outside this list falls back to
    // loading rather than producing a key with no text.
    static const QStringList known = {P::loading,          P::inheritPrevious, P::snapshotOrders, P::snapshotClients,
                                      P::snapshotExpenses, P::snapshotCaisses, P::applyOrders,    P::applyClients,
                                      P::applyExpenses,    P::applyCaisses,    P::finalize};
    return QStringLiteral("currency_archive_progress_phase_") + (known.contains(phase) ? phase : P::loading);
}

QString CurrencyArchiveProgressState::phaseText() const { return AppTranslations::tr(phaseKey(progress_.phase())); }

QString CurrencyArchiveProgressState::percentText() const {
    return AppTranslations::trParams(QStringLiteral("currency_archive_progress_percent"),
                                     {{QStringLiteral("percent"), QString::number(progress_.percentInt())},
                                      {QStringLiteral("completed"), QString::number(progress_.completed())},
                                      {QStringLiteral("total"), QString::number(progress_.total())}});
}

QCoro::Task<void> CurrencyArchiveProgressState::run() {
    if (detached_) co_return;
    // The number lets the listener of an earlier attempt, still called after a retry has begun, be
    // recognised and ignored.
    const int attempt = ++attempt_;
    running_ = true;
    progress_ = CurrencyArchiveProgress::start();
    outcome_.reset();
    emit changed();
    // The job can outlast this object; the guarded pointer turns null when it is destroyed, and is
    // tested before any member is touched after the wait.
    QPointer<CurrencyArchiveProgressState> self(this);
    // Only this attempt's progress, and only while the dialog is shown.
    const CurrencyChangeArchiver::Progress listener = [self, attempt](const CurrencyArchiveProgress& p) {
        if (!self || self->detached_ || self->attempt_ != attempt) return;
        self->progress_ = p;
        emit self->changed();
    };
    std::optional<ShopSettingsService::Outcome> out;
    QString thrown;
    try {
        QCoro::Task<ShopSettingsService::Outcome> job = job_(listener);
        out = co_await job;
    } catch (...) {
        thrown = CurrencyArchiveError::textOf(std::current_exception());
    }
    // The pointer comes first in the test: reading detached_ on a destroyed object would be
    // invalid.
    if (!self || detached_) co_return;
    if (out && out->ok) {
        running_ = false;
        outcome_ = std::move(out);
        emit changed();
        emit succeeded();
        co_return;
    }
    if (!out) {
        fail(thrown);
        co_return;
    }
    // The archive's own text when the job gave one, else the translated reason.
    fail(!out->errorText.isEmpty() ? out->errorText : out->errorKey.isEmpty() ? QString() : AppTranslations::tr(out->errorKey));
}

// Keeps the progress reached and adds the failure to it. An empty text is stored as no error text
// at all.
void CurrencyArchiveProgressState::fail(const QString& text) {
    running_ = false;
    progress_ = progress_.copyWith(true, text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    emit changed();
}
