/*
 * Cuts instants to their local date and rebuilds midnight from it; steps move the date, not
 * 24-hour blocks.
 */
#include "hr/hr_days.h"

#include "clock/clock.h"

namespace HrDays {

QDateTime dayStart(const QDateTime& at) { return QDateTime(at.toLocalTime().date(), QTime(0, 0)); }

QDateTime today(const platform::Clock& clock) { return dayStart(clock.now()); }

QDateTime daysFrom(const QDateTime& day, int days) { return QDateTime(day.toLocalTime().date().addDays(days), QTime(0, 0)); }

}  // namespace HrDays
