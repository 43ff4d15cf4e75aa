/*
 * Checks dates against a now handed in by the caller, without reading a clock; createdAtOf yields
 * the stored time that ownEntryOpen measures from, in preference to the entry's own date.
 */
#include "expenses/depense_window.h"

#include "expenses/depense_keys.h"
#include "foundation/dates.h"

namespace DepenseWindow {

namespace {
constexpr qint64 kWestmostSecs = 12 * 3600;
constexpr qint64 kEastmostSecs = 14 * 3600;
}  // namespace

bool datedNow(const QDateTime& date, const QDateTime& now) {
    if (!date.isValid() || !now.isValid()) return false;
    const qint64 ahead = now.secsTo(date);
    return ahead <= kAheadSecs && -ahead <= kBehindSecs;
}

bool dayOf(qint64 dayKey, const QDateTime& date) {
    if (!date.isValid()) return false;
    const QDateTime utc = date.toUTC();
    // Noon UTC shifted both ways bounds the days: 13:00 on the 5th gives 01:00 on the 5th and
    // 03:00 on the 6th, so the keys of both days pass.
    return dayKey >= Dates::dayKey(utc.addSecs(-kWestmostSecs).date()) &&
           dayKey <= Dates::dayKey(utc.addSecs(kEastmostSecs).date());
}

bool ownEntryOpen(const std::optional<QDateTime>& createdAt, const QDateTime& date, const QDateTime& now) {
    const QDateTime from = createdAt ? *createdAt : date;
    if (!from.isValid() || !now.isValid()) return false;
    const qint64 elapsed = from.secsTo(now);
    // Whole hours below 24: 23 h 59 still counts, 24 h no longer.
    return elapsed >= -kAheadSecs && elapsed < kOwnEntrySecs;
}

std::optional<QDateTime> createdAtOf(const docdb::Map& stored) {
    const docdb::Value v = stored.value(DepenseKeys::createdAt);
    if (!v.isTimestamp()) return std::nullopt;
    return v.toDateTime();
}

}  // namespace DepenseWindow
