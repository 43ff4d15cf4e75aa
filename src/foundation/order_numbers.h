#pragma once

#include "docdb/database.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

class WriteGuardService;

namespace platform {
class Clock;
class KeyValueStore;
}

// Order numbers ("numero_commande") that no two tills of a shop hand out twice, even offline:
// four digits, the till's slot in the shop (00-99) then its count within the second (00-99),
// before the local time "yyMMddHHmmss" (16 digits, the form receipts print and scanners read).
// A slot is only one the server granted: drawn in a transaction on the enterprise's counter of
// the shop's tills, committed once, and kept in the device's local keys. Until it has one the
// till numbers in a longer form of its own, never renumbered: the device's number (six digits,
// drawn once and kept), its count, then the time (20 digits), which no slot number can equal.
namespace OrderNumbers {

inline constexpr int kSlots = 100;
inline constexpr int kPerSecond = 100;
inline constexpr qint64 kRankPerSecond = 100'000'000;  // room for the longer form's eight digits

// Where a till stands in its numbering: the last second it numbered and how many it gave then.
struct Stand {
    qint64 second = 0;  // seconds since the epoch, of the local time shown in the number
    int count = 0;
};

// The stand after one more number at now. Seconds never go back, so a clock set back (or a
// till past 100 numbers in one second) numbers on in the seconds after its last one.
Stand next(Stand last, const QDateTime& now);
// "SSCC" then the stand's second as "yyMMddHHmmss" in now's time zone.
QString format(int slot, const Stand& stand, const QDateTime& now);
// The form of a till without a slot: "DDDDDDCC" (device, count) then the time as above.
QString provisionalFormat(int device, const Stand& stand, const QDateTime& now);
inline constexpr int kDeviceFirst = 100000;  // device numbers have six digits, the first not 0
inline constexpr int kDeviceLast = 999999;
// The device's number, drawn at random once and kept in keys.
int deviceNumber(platform::KeyValueStore& keys);

// An order's rank in its shop ("ordre") drawn from its number as the number is drawn: the
// number's time (its digits read as seconds), then what comes before it, as one integer. It
// grows with time like the running rank it replaces (above every rank counted before, those
// of the earlier "time then slot" scale too), orders both forms alike, and no two tills give
// the same. nullopt for a number of neither form.
std::optional<qint64> rankOf(const QString& numero);

// The counter series of a shop's till slots.
QString slotSeries(const QString& boutiqueId);

// The till's slot for the shop: kept in keys, else asked of the server. The ask waits a
// sale's time at most (none while the server is away) and goes on without the sale: a slot it
// is granted later is kept then. nullopt while the till has none.
QCoro::Task<std::optional<int>> tillSlot(docdb::Database db, WriteGuardService& guard, platform::KeyValueStore& keys,
                                         QString entrepriseId, QString boutiqueId);

// The till's next order number for the shop, its stand kept in keys.
QCoro::Task<QString> nextOrderNumber(docdb::Database db, WriteGuardService& guard, platform::KeyValueStore& keys, platform::Clock& clock, QString entrepriseId,
                                     QString boutiqueId);

}  // namespace OrderNumbers
