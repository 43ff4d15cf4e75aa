#pragma once

#include "docdb/value.h"

#include <QDateTime>

#include <optional>

// When an expense or cash entry may be recorded and until when its author may change it: one
// rule for the screens and for the server, which judges it at its own time.
namespace DepenseWindow {

// The author's own entry stays his to change for its first day.
inline constexpr qint64 kOwnEntrySecs = 24 * 3600;
// The forms date an entry at its recording; a till's clock may run ahead of the server's by
// this much, and a batch queued offline may reach the server this long after.
inline constexpr qint64 kAheadSecs = 15 * 60;
inline constexpr qint64 kBehindSecs = 24 * 3600;

// The date of a new entry, judged at now: no more than kAheadSecs ahead, kBehindSecs behind.
bool datedNow(const QDateTime& date, const QDateTime& now);
// Its day key as a till in any time zone (UTC-12 to UTC+14) writes it for that date.
bool dayOf(qint64 dayKey, const QDateTime& date);

// The author's window at now: from createdAt, the server's time of the creating write. An
// older till's entry has none and is read from its own date, which then must not lie ahead.
bool ownEntryOpen(const std::optional<QDateTime>& createdAt, const QDateTime& date, const QDateTime& now);

// The stored "created_at" when it is a timestamp.
std::optional<QDateTime> createdAtOf(const docdb::Map& stored);

}  // namespace DepenseWindow
