#pragma once

#include "docdb/database.h"
#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
class KeyValueStore;
}  // namespace platform

// Brings the stored profit figures ("benefice", "marge_caissier") of older orders up to date,
// shop by shop of the signed-in user's enterprise, once: a shop done is marked on its document
// and on the device. Quiet: nothing is shown, failures leave the shop for the next run. One
// per application, made by its wiring.
class CommandesMigration {
public:
    struct Sources {
        docdb::Database db;
        platform::KeyValueStore& store;  // the shops done on this device
        const SessionUserSource& session;
        platform::Clock& clock;
        WriteGuardService& guard;
    };

    explicit CommandesMigration(Sources sources);

    static constexpr int kChunkSize = 50;
    static constexpr int kPauseMs = 500;
    static constexpr qint64 kCompleteGapMs = 30LL * 60 * 1000;

    // Starts a run and returns at once.
    void scheduleStartupStatsDenormalization();
    // Joins the run in progress, else starts one; done when that run ends.
    QCoro::Task<void> runStartupStatsDenormalization();

    // One shop's back-fill; its result map ("success", "message", counts, "details").
    QCoro::Task<docdb::Map> migrerChampBenefice(QString boutiqueId);

    struct Run;

private:
    QCoro::Task<void> runOnce();
    QCoro::Task<bool> migrateBoutique(QString shopId);

    Sources sources_;
    std::shared_ptr<Run> running_;
    std::optional<QString> lastCompleteEntreprise_;
    QDateTime lastCompleteAt_;
};
