#include "foundation/order_numbers.h"

#include "clock/clock.h"
#include "foundation/local_keys.h"
#include "foundation/sequence_counter.h"
#include "platform/key_value_store.h"

#include <QTimeZone>

namespace OrderNumbers {

Stand next(Stand last, const QDateTime& now) {
    const qint64 second = now.toSecsSinceEpoch();
    if (second > last.second) return Stand{second, 0};
    if (last.count + 1 < kPerSecond) return Stand{last.second, last.count + 1};
    return Stand{last.second + 1, 0};
}

QString format(int slot, const Stand& stand, const QDateTime& now) {
    const QDateTime at = QDateTime::fromSecsSinceEpoch(stand.second, now.timeZone());
    return QString::number(slot * kPerSecond + stand.count).rightJustified(4, QLatin1Char('0')) +
           at.toString(QStringLiteral("yyMMddHHmmss"));
}

std::optional<qint64> rankOf(const QString& numero) {
    if (numero.size() != 16) return std::nullopt;
    for (const QChar c : numero)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    return numero.mid(4).toLongLong() * (kSlots * kPerSecond) + numero.left(4).toLongLong();
}

QString slotSeries(const QString& boutiqueId) { return QStringLiteral("postes_") + boutiqueId; }

QCoro::Task<int> tillSlot(docdb::Database db, WriteGuardService& guard, platform::KeyValueStore& keys, QString entrepriseId, QString boutiqueId) {
    const QString key = LocalKeys::tillSlot(boutiqueId);
    const docdb::Value kept = keys.read(key);
    if (kept.isInt() && kept.toInt() >= 0 && kept.toInt() < kSlots) co_return int(kept.toInt());
    auto taking = getNextSequenceNumber(db, guard, entrepriseId, slotSeries(boutiqueId));
    const qint64 n = co_await taking;
    const int slot = int((std::max<qint64>(n, 1) - 1) % kSlots);
    keys.write(key, docdb::Value(qint64(slot)));
    co_return slot;
}

QCoro::Task<QString> nextOrderNumber(docdb::Database db, WriteGuardService& guard, platform::KeyValueStore& keys, platform::Clock& clock, QString entrepriseId,
                                     QString boutiqueId) {
    auto asking = tillSlot(db, guard, keys, entrepriseId, boutiqueId);
    const int slot = co_await asking;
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
    const QString number = format(slot, stand, now);
    co_return number;
}

}  // namespace OrderNumbers
