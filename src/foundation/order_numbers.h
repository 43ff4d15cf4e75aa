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
// The slot comes once from the enterprise's counter of the shop's tills and stays in the
// device's local keys; a till whose first sale is offline takes its slot from the cached
// counter, which is only unique on that device until it has been online.
namespace OrderNumbers {

inline constexpr int kSlots = 100;
inline constexpr int kPerSecond = 100;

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

// An order's rank in its shop ("ordre") drawn from its number as the number is drawn: the
// number's time, then its slot and count, as one integer. It grows with time like the running
// rank it replaces (above every rank counted before), and no two tills give the same. nullopt
// for a number not of that form.
std::optional<qint64> rankOf(const QString& numero);

// The counter series of a shop's till slots.
QString slotSeries(const QString& boutiqueId);

// The till's slot for the shop: kept in keys, else taken from the counter and kept.
QCoro::Task<int> tillSlot(docdb::Database db, WriteGuardService& guard, platform::KeyValueStore& keys, QString entrepriseId, QString boutiqueId);

// The till's next order number for the shop, its stand kept in keys.
QCoro::Task<QString> nextOrderNumber(docdb::Database db, WriteGuardService& guard, platform::KeyValueStore& keys, platform::Clock& clock, QString entrepriseId,
                                     QString boutiqueId);

}  // namespace OrderNumbers
