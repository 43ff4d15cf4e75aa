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

    // A slice: one page of a shop's orders read, computed and written in one commit with the
    // walk's mark. Between slices the walk gives the event loop back for twice as long as the
    // slice took, at least kPauseMs: a sale waits for the rest of one slice at most (10 to
    // 20 ms on the benchmarks' machine), and the walk takes a third of an idle core at most.
    static constexpr int kPageSize = 50;
    static constexpr int kPauseMs = 10;
    static constexpr int kPauseTimesSlice = 2;
    // Slices that write no order carry the mark only every so many pages.
    static constexpr int kMarkEveryPages = 10;
    static constexpr qint64 kCompleteGapMs = 30LL * 60 * 1000;

    // Starts a run and returns at once.
    void scheduleStartupStatsDenormalization();
    // Joins the run in progress, else starts one; done when that run ends.
    QCoro::Task<void> runStartupStatsDenormalization();

    // One shop's back-fill, from where an earlier walk stopped; its result map ("success",
    // "message", the counts of the whole walk, "lots"; "details" stays empty). A walk that
    // reaches the end leaves the shop's mark false, to be walked again on the next call.
    QCoro::Task<docdb::Map> migrerChampBenefice(QString boutiqueId);

    struct Run;

private:
    QCoro::Task<void> runOnce();
    QCoro::Task<bool> migrateBoutique(QString shopId);
    // finish: the last slice marks the shop done, else leaves its mark false.
    QCoro::Task<docdb::Map> walkShop(QString shopId, bool finish);

    Sources sources_;
    std::shared_ptr<Run> running_;
    std::optional<QString> lastCompleteEntreprise_;
    QDateTime lastCompleteAt_;
};
