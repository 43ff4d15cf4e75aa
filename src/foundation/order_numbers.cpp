#include "foundation/order_numbers.h"

#include "clock/clock.h"
#include "foundation/bounded_wait.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/sequence_counter.h"
#include "foundation/write_guard_service.h"
#include "platform/key_value_store.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QtDebug>

namespace OrderNumbers {

Stand next(Stand last, const QDateTime& now) {
    const qint64 second = now.toSecsSinceEpoch();
    if (second > last.second) return Stand{second, 0};
    if (last.count + 1 < kPerSecond) return Stand{last.second, last.count + 1};
    return Stand{last.second + 1, 0};
}

namespace {

// An ask for the slot running longer than this is taken as lost (the process ended while it
// ran): a transaction gives up well before, on its request time. After a failed one the sales
// of the next seconds do not each wait for another.
constexpr qint64 kAskLostMs = 60'000;
constexpr qint64 kAskPauseMs = 5'000;
constexpr int kNoSlotLeft = -1;

QString timeOf(const Stand& stand, const QDateTime& now) {
    return QDateTime::fromSecsSinceEpoch(stand.second, now.timeZone()).toString(QStringLiteral("yyMMddHHmmss"));
}

std::optional<int> keptSlot(const docdb::Value& kept) {
    if (kept.isInt() && kept.toInt() >= 0 && kept.toInt() < kSlots) return int(kept.toInt());
    return std::nullopt;
}

// Runs on after the sale stopped waiting: a slot granted late is kept all the same, unless the
// keys were closed meanwhile (the slot is then a gap, never given to another till).
QCoro::Task<void> askSlot(docdb::Database db, QPointer<platform::KeyValueStore> keys, platform::Clock& clock, QString entrepriseId,
                          QString boutiqueId) {
    std::optional<qint64> granted;
    try {
        auto drawing = drawSequenceNumber(std::move(db), entrepriseId, slotSeries(boutiqueId));
        granted = co_await drawing;
    } catch (const std::exception& e) {
        qWarning("order numbers: no till slot granted for the shop %s yet: %s", qPrintable(boutiqueId), e.what());
    }
    if (!keys) co_return;
    if (!granted) {
        keys->write(LocalKeys::tillSlotNextAsk(boutiqueId), docdb::Value(clock.now().toMSecsSinceEpoch() + kAskPauseMs));
        co_return;
    }
    keys->remove(LocalKeys::tillSlotNextAsk(boutiqueId));
    if (keptSlot(keys->read(LocalKeys::tillSlot(boutiqueId)))) co_return;
    // Past the last slot the shop's numbers would repeat a slot another till holds.
    keys->write(LocalKeys::tillSlot(boutiqueId), docdb::Value(qint64(*granted >= 1 && *granted <= kSlots ? *granted - 1 : kNoSlotLeft)));
}

}  // namespace

QString format(int slot, const Stand& stand, const QDateTime& now) {
    return QString::number(slot * kPerSecond + stand.count).rightJustified(4, QLatin1Char('0')) + timeOf(stand, now);
}

QString provisionalFormat(int device, const Stand& stand, const QDateTime& now) {
    return QString::number(qint64(device) * kPerSecond + stand.count) + timeOf(stand, now);
}

int deviceNumber(platform::KeyValueStore& keys) {
    const docdb::Value kept = keys.read(LocalKeys::deviceNumber);
    if (kept.isInt() && kept.toInt() >= kDeviceFirst && kept.toInt() <= kDeviceLast) return int(kept.toInt());
    const int drawn = int(QRandomGenerator::system()->bounded(kDeviceFirst, kDeviceLast + 1));
    keys.write(LocalKeys::deviceNumber, docdb::Value(qint64(drawn)));
    return drawn;
}

std::optional<qint64> rankOf(const QString& numero) {
    if (numero.size() != 16 && numero.size() != 20) return std::nullopt;
    for (const QChar c : numero)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const qsizetype head = numero.size() - 12;
    // The device's number of the longer form never starts with 0, so it ranks apart from slots.
    if (head == 8 && numero.front() == QLatin1Char('0')) return std::nullopt;
    const QStringView t = QStringView(numero).mid(head);
    const QDate day(2000 + t.mid(0, 2).toInt(), t.mid(2, 2).toInt(), t.mid(4, 2).toInt());
    const QTime time(t.mid(6, 2).toInt(), t.mid(8, 2).toInt(), t.mid(10, 2).toInt());
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    // The local time's digits as if they were UTC: only their order matters.
    const qint64 seconds = QDateTime(day, time, QTimeZone::utc()).toSecsSinceEpoch();
    return seconds * kRankPerSecond + numero.left(head).toLongLong();
}

QString slotSeries(const QString& boutiqueId) { return QStringLiteral("postes_") + boutiqueId; }

QCoro::Task<std::optional<int>> tillSlot(docdb::Database db, WriteGuardService& guard, platform::KeyValueStore& keys,
                                         QString entrepriseId, QString boutiqueId) {
    const QString key = LocalKeys::tillSlot(boutiqueId);
    const docdb::Value kept = keys.read(key);
    if (const auto slot = keptSlot(kept)) co_return *slot;
    if (kept.isInt() && kept.toInt() == kNoSlotLeft) co_return std::nullopt;
    // One ask at a time: two granted to one till would leave a slot nobody uses.
    const QString askKey = LocalKeys::tillSlotNextAsk(boutiqueId);
    const qint64 now = guard.clock().now().toMSecsSinceEpoch();
    const docdb::Value until = keys.read(askKey);
    if (until.isInt() && until.toInt() > now && until.toInt() - now <= kAskLostMs) co_return std::nullopt;
    keys.write(askKey, docdb::Value(now + kAskLostMs));
    auto outcome = BoundedOutcome::create();
    outcome->onLateOutcome = [](std::exception_ptr) {};
    BoundedOutcome::watch(outcome, askSlot(std::move(db), QPointer<platform::KeyValueStore>(&keys), guard.clock(), std::move(entrepriseId), boutiqueId));
    if (!outcome->settled() && !guard.isServerAway()) {
        auto waiting = BoundedOutcome::waitFor(outcome, offline_safe::kBatchWaitMs, guard.clock());
        co_await waiting;
    } else {
        outcome->detach();
    }
    co_return keptSlot(keys.read(key));
}

QCoro::Task<QString> nextOrderNumber(docdb::Database db, WriteGuardService& guard, platform::KeyValueStore& keys, platform::Clock& clock, QString entrepriseId,
                                     QString boutiqueId) {
    auto asking = tillSlot(db, guard, keys, entrepriseId, boutiqueId);
    const std::optional<int> slot = co_await asking;
    const docdb::Value kept = keys.read(LocalKeys::orderNumberStand);
    Stand last;
    if (kept.isMap()) {
        last.second = kept.toMap().value(QStringLiteral("second")).toInt();
        last.count = int(kept.toMap().value(QStringLiteral("count")).toInt());
    }
    const QDateTime now = clock.now();
    const Stand stand = next(last, now);
    docdb::Map m;
    m.insert(QStringLiteral("second"), docdb::Value(stand.second));
    m.insert(QStringLiteral("count"), docdb::Value(qint64(stand.count)));
    keys.write(LocalKeys::orderNumberStand, docdb::Value(std::move(m)));
    const QString number = slot ? format(*slot, stand, now) : provisionalFormat(deviceNumber(keys), stand, now);
    co_return number;
}

}  // namespace OrderNumbers
