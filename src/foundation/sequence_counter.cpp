#include "foundation/sequence_counter.h"

#include "foundation/device_helpers.h"
#include "foundation/offline_safe.h"
#include "foundation/wholesale_prices.h"

#include <functional>
#include <memory>
#include <optional>

namespace SequenceCounter {

QString formatNumero(const QString& prefix, qint64 number) {
    return prefix + QString::number(number).rightJustified(numeroMinDigits, QLatin1Char('0'));
}

}  // namespace SequenceCounter

namespace {

using namespace SequenceCounter;

// The stored value, or its text, read as an integer.
std::optional<qint64> readCounter(const docdb::Value& v) { return WholesalePrices::parseGrosInt(v); }

QCoro::Task<qint64> nextInTransaction(docdb::Database db, QString path) {
    auto next = std::make_shared<qint64>(0);
    // Built outside the co_await: gcc 12 mishandles a capturing lambda temporary inside one.
    std::function<QCoro::Task<void>(docdb::Transaction&)> body = [path, next](docdb::Transaction& tx) -> QCoro::Task<void> {
        const docdb::DocumentSnapshot snap = co_await tx.get(path);
        if (!snap.exists()) {
            *next = 1;
            tx.set(path, docdb::Map{{valueKey, qint64(1)}});
            co_return;
        }
        const std::optional<qint64> current = readCounter(snap.get(valueKey));
        if (!current)
            throw docdb::Error(docdb::Code::FailedPrecondition,
                               QStringLiteral("The counter of %1 is not an integer").arg(path));
        *next = *current + 1;
        tx.update(path, docdb::Map{{valueKey, *next}});
    };
    co_await db.runTransaction(std::move(body));
    co_return *next;
}

}  // namespace

QCoro::Task<qint64> getNextSequenceNumber(QString name) {
    co_return co_await getNextSequenceNumber(docdb::Database::instance(), std::move(name));
}

QCoro::Task<qint64> getNextSequenceNumber(docdb::Database db, QString name) {
    const docdb::DocumentReference ref = db.collection(collection).doc(name);
    if (hasNetworkConnectivity()) {
        try {
            co_return co_await nextInTransaction(db, ref.path());
        } catch (...) {
            // Contention, an unreachable server or an unreadable counter: number from the cache.
        }
    }
    qint64 next = 1;
    bool textCounter = false;
    try {
        const docdb::DocumentSnapshot cached = co_await ref.get(docdb::Source::Cache);
        const docdb::Value stored = cached.get(valueKey);
        if (const auto value = readCounter(stored)) {
            next = *value + 1;
            textCounter = stored.isString();
        }
    } catch (...) {
        // Not cached or unreadable: count from 1; the increment below meets the server's value.
    }
    // The increment is resolved against whatever the server holds when it arrives, so a stale
    // cache can only move the counter on, never back. An increment would reset a counter kept
    // as text, so that one (an old writer's) gets the number itself.
    docdb::SetOptions merge;
    merge.merge = true;
    const docdb::Value write = textCounter ? docdb::Value(next) : docdb::FieldValue::increment(qint64(1));
    guardedSet(ref, docdb::Map{{valueKey, write}}, merge);
    co_return next;
}
