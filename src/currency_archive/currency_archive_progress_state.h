#pragma once

#include "shop_admin/currency_archive_progress.h"
#include "shop_admin/currency_change_archiver.h"
#include "shop_admin/shop_settings_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The progress dialog's state, without widgets: the job's last progress, whether it runs, and
// the failure it stopped on. One attempt at a time; a retry runs the same job again, which
// resumes the shop's pending archive by itself. Once detached (the dialog gone) it takes no
// more progress nor result, while the job itself goes on to its end.
class CurrencyArchiveProgressState : public QObject {
    Q_OBJECT
public:
    using Job = std::function<QCoro::Task<ShopSettingsService::Outcome>(CurrencyChangeArchiver::Progress)>;

    explicit CurrencyArchiveProgressState(Job job, QObject* parent = nullptr);

    const CurrencyArchiveProgress& progress() const { return progress_; }
    bool running() const { return running_; }
    // Failed and no longer running: the failed view.
    bool failedView() const { return !running_ && progress_.failed(); }
    // The bar without a value while running on a job that has not counted its work yet.
    bool endless() const { return running_ && progress_.total() < 1; }
    // 0..100; full once the job stopped.
    int barValue() const { return running_ ? progress_.percentInt() : 100; }
    QString phaseText() const;
    QString percentText() const;
    // The failure's own text, empty when it has none.
    QString errorText() const { return progress_.error().value_or(QString()); }
    // The result of the attempt that went through.
    const std::optional<ShopSettingsService::Outcome>& outcome() const { return outcome_; }

    // The translation key of a phase; any other name reads as loading.
    static QString phaseKey(const QString& phase);

    // One attempt: succeeded on success, the failed view on any failure (never thrown).
    QCoro::Task<void> run();
    void detach() { detached_ = true; }

signals:
    void changed();
    void succeeded();

private:
    void fail(const QString& text);

    Job job_;
    CurrencyArchiveProgress progress_ = CurrencyArchiveProgress::start();
    bool running_ = true;
    bool detached_ = false;
    int attempt_ = 0;
    std::optional<ShopSettingsService::Outcome> outcome_;
};
