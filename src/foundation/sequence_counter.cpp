#include "foundation/sequence_counter.h"

#include "errors/what_of.h"
#include "foundation/bounded_wait.h"
#include "foundation/device_helpers.h"
#include "foundation/integer_form.h"
#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "errors/error.h"

#include <QLoggingCategory>
#include <functional>
#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcSequenceCounter, "dorvik.foundation.sequence")

namespace SequenceCounter {

QString formatNumero(const QString& prefix, qint64 number) {
    return prefix + QString::number(number).rightJustified(numeroMinDigits, QLatin1Char('0'));
}

QString counterPath(const QString& entrepriseId, const QString& series) {
    return QStringLiteral("%1/%2/%3/%4").arg(Collections::entreprises, entrepriseId, collection, series);
}

}  // namespace SequenceCounter

namespace {

using namespace SequenceCounter;

// The stored value, or its text (an old writer's), read as an integer.
std::optional<qint64> readCounter(const docdb::Value& v) { return records::integerForm(v); }

// The first number of an enterprise's series: past the shared counter's, when it has one.
qint64 firstNumber(const docdb::DocumentSnapshot& shared) {
    const std::optional<qint64> last = shared.exists() ? readCounter(shared.get(valueKey)) : std::nullopt;
    return last && *last > 0 ? *last + 1 : 1;
}

QCoro::Task<qint64> nextInTransaction(docdb::Database db, QString path, QString sharedPath) {
    auto next = std::make_shared<qint64>(0);
    // Built outside the co_await: gcc 12 mishandles a capturing lambda temporary inside one.
    std::function<QCoro::Task<void>(docdb::Transaction&)> body = [path, sharedPath,
                                                                  next](docdb::Transaction& tx) -> QCoro::Task<void> {
        const docdb::DocumentSnapshot snap = co_await tx.get(path);
        if (!snap.exists()) {
            const docdb::DocumentSnapshot shared = co_await tx.get(sharedPath);
            *next = firstNumber(shared);
            tx.set(path, docdb::Map{{valueKey, *next}});
            co_return;
        }
        const docdb::Value stored = snap.get(valueKey);
        // A counter without its value counts from nothing handed out.
        if (stored.isNull()) {
            *next = 1;
            tx.update(path, docdb::Map{{valueKey, *next}});
            co_return;
        }
        if (!stored.isInt())
            throw docdb::Error(docdb::Code::FailedPrecondition,
                               QStringLiteral("The counter of %1 is not an integer").arg(path));
        *next = stored.toInt() + 1;
        tx.update(path, docdb::Map{{valueKey, *next}});
    };
    co_await db.runTransaction(std::move(body));
    co_return *next;
}

}  // namespace

QCoro::Task<qint64> getNextSequenceNumber(docdb::Database db, WriteGuardService& guard, QString entrepriseId, QString name) {
    const docdb::DocumentReference ref = db.doc(counterPath(entrepriseId, name));
    const docdb::DocumentReference shared = db.collection(sharedCollection).doc(name);
    // A server that stopped answering holds a transaction for its whole request time: one that
    // is away, or does not finish within a sale's wait, numbers from the cache instead (a late
    // success only leaves a gap, the server's counter having moved on for this device).
    if (hasNetworkConnectivity() && !guard.isServerAway()) {
        auto drawn = std::make_shared<std::optional<qint64>>();
        auto outcome = BoundedOutcome::create();
        outcome->onLateOutcome = [](std::exception_ptr) {};
        auto drawing = [](docdb::Database db, QString path, QString sharedPath,
                          std::shared_ptr<std::optional<qint64>> out) -> QCoro::Task<void> {
            auto next = nextInTransaction(std::move(db), std::move(path), std::move(sharedPath));
            *out = co_await next;
        };
        BoundedOutcome::watch(outcome, drawing(db, ref.path(), shared.path(), drawn));
        auto waiting = BoundedOutcome::waitFor(outcome, offline_safe::kBatchWaitMs, guard.clock());
        const bool inTime = co_await waiting;
        if (inTime && !outcome->error() && drawn->has_value()) co_return **drawn;
        // Contention, an unreachable server or an unreadable counter: number from the cache.
    }
    std::optional<qint64> next;
    try {
        const docdb::DocumentSnapshot cached = co_await ref.get(docdb::Source::Cache);
        if (const auto value = cached.exists() ? readCounter(cached.get(valueKey)) : std::nullopt) next = *value + 1;
    } catch (...) {
        // Not cached or unreadable: the shared counter's, or 1.
        qCDebug(lcSequenceCounter) << "no cached counter at" << ref.path() << dorvik::whatOf(std::current_exception());
    }
    if (!next) {
        try {
            const docdb::DocumentSnapshot cachedShared = co_await shared.get(docdb::Source::Cache);
            next = firstNumber(cachedShared);
        } catch (...) {
            // Nothing cached: count from 1; the increment below meets the server's value.
            qCDebug(lcSequenceCounter) << "no cached shared counter at" << shared.path() << dorvik::whatOf(std::current_exception());
        }
    }
    // The increment is resolved against whatever the server holds when it arrives, so a stale
    // cache can only move the counter on, never back.
    docdb::SetOptions merge;
    merge.merge = true;
    guardedSet(guard, ref, docdb::Map{{valueKey, docdb::FieldValue::increment(qint64(1))}}, merge);
    co_return next.value_or(1);
}

QCoro::Task<qint64> drawSequenceNumber(docdb::Database db, QString entrepriseId, QString name) {
    const QString path = counterPath(entrepriseId, name);
    const QString sharedPath = db.collection(sharedCollection).doc(name).path();
    co_return co_await nextInTransaction(std::move(db), path, sharedPath);
}

QCoro::Task<qint64> getNextSequenceNumberStrict(docdb::Database db, WriteGuardService& guard, QString entrepriseId, QString name) {
    const QString path = counterPath(entrepriseId, name);
    const QString sharedPath = db.collection(sharedCollection).doc(name).path();
    auto drawn = std::make_shared<std::optional<qint64>>();
    auto outcome = BoundedOutcome::create();
    outcome->onLateOutcome = [](std::exception_ptr) {};
    auto drawing = [](docdb::Database db, QString path, QString sharedPath,
                      std::shared_ptr<std::optional<qint64>> out) -> QCoro::Task<void> {
        auto next = nextInTransaction(std::move(db), std::move(path), std::move(sharedPath));
        *out = co_await next;
    };
    BoundedOutcome::watch(outcome, drawing(db, path, sharedPath, drawn));
    auto waiting = BoundedOutcome::waitFor(outcome, offline_safe::kBatchWaitMs, guard.clock());
    const bool inTime = co_await waiting;
    if (inTime && outcome->error()) {
        try {
            std::rethrow_exception(outcome->error());
        } catch (const std::exception& e) {
            if (dorvik::hasCode(e, dorvik::Code::FailedPrecondition)) throw;
        }
    }
    if (!inTime || outcome->error() || !drawn->has_value())
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::Unavailable), QStringLiteral("sequence_unavailable"),
                            QStringLiteral("the counter %1 could not be drawn in a transaction").arg(path));
    co_return **drawn;
}
