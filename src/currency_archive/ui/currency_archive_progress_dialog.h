#pragma once

#include "currency_archive/currency_archive_progress_state.h"
#include "ui/modal_overlay.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class Spinner;

// The modal dialog a currency change runs in: the phase, the bar and the counts while the job
// runs; after a failure the error with a retry that resumes the same archive, or cancel. No
// tap outside, key or drag closes it while it runs.
class CurrencyArchiveProgressDialog : public ModalOverlay {
    Q_OBJECT
public:
    using Job = CurrencyArchiveProgressState::Job;

    // Opens over host and starts the job at once; the outcome when it went through, none when
    // the user gave up (or the dialog went with its page).
    static QCoro::Task<std::optional<ShopSettingsService::Outcome>> show(QWidget* host, Job job);

    CurrencyArchiveProgressDialog(QWidget* host, Job job);
    CurrencyArchiveProgressState& state() const { return *state_; }

protected:
    void layoutContent() override;
    bool onScrim(const QPoint&) const override { return false; }
    void paintEvent(QPaintEvent* e) override;

private:
    void refresh();
    void retry();

    CurrencyArchiveProgressState* state_;
    QWidget* card_;
    QWidget* badge_;
    QLabel* title_;
    QWidget* runningView_;
    QLabel* phase_;
    QProgressBar* bar_;
    QLabel* percent_;
    Spinner* spinner_;
    QWidget* failedView_;
    QLabel* error_;
};
