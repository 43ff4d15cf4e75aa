#pragma once

#include <QDateTime>

namespace platform {
class Clock;
}

// The day a time entry is filed under: the instant of the local midnight that starts it. The
// one place the area makes it, so that every writer and query compares the same instants.
namespace HrDays {

// Local midnight of the calendar day of at (local time of the device).
QDateTime dayStart(const QDateTime& at);
// Today's, by the clock given.
QDateTime today(const platform::Clock& clock);
// The same day's midnight a whole number of days away (yesterday: -1).
QDateTime daysFrom(const QDateTime& day, int days);

}  // namespace HrDays
