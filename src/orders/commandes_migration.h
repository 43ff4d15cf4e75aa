#pragma once

#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

// Brings the stored profit figures ("benefice", "marge_caissier") of older orders up to date,
// shop by shop of the signed-in user's enterprise, once: a shop done is marked on its document
// and on the device. Quiet: nothing is shown, failures leave the shop for the next run.
class CommandesMigration {
public:
    static CommandesMigration& I();

    static constexpr int kChunkSize = 50;
    static constexpr int kPauseMs = 500;
    static constexpr qint64 kCompleteGapMs = 30LL * 60 * 1000;

    // Starts a run and returns at once.
    void scheduleStartupStatsDenormalization();
    // Joins the run in progress, else starts one; done when that run ends.
    QCoro::Task<void> runStartupStatsDenormalization();

    // One shop's back-fill; its result map ("success", "message", counts, "details").
    static QCoro::Task<docdb::Map> migrerChampBenefice(QString boutiqueId);

    // Tests: forget the run in progress and the last complete run.
    static void resetForTests();

    struct Run;

private:
    CommandesMigration() = default;
    QCoro::Task<void> runOnce();

    std::shared_ptr<Run> running_;
    std::optional<QString> lastCompleteEntreprise_;
    QDateTime lastCompleteAt_;
};
