#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// The few fixed date forms the screens print, and the integer day and month keys that
// documents are filed under. Dates are written in French unless the screen locale asks for
// another language (dateFormat, formatDateLong, formatDateRange).
namespace Dates {

// Reads an ISO-8601 date or date-time text ("2026-12-13", "2026-12-13T21:57:03.123",
// "2026-12-13 21:57:03Z"). Throws std::invalid_argument for any other text.
QDateTime parseIsoDateTime(const QString& text);

// Weekday, day, abbreviated month and year in the screen locale: "dim. 13 déc. 2026",
// "Sun, Dec 13, 2026".
QString dateFormat(const QString& isoText);
QString dateFormat(const QString& isoText, const QString& locale);
// "13/12/2026 21:57"
QString formatDateTime(const QString& isoText);
// "13 décembre 2026 21:57", always French (texts sent to French readers).
QString formatDateFr(const QString& isoText);
// The same long date in the screen locale: "13 décembre 2026 21:57", "December 13, 2026 21:57".
QString formatDateLong(const QString& isoText);
QString formatDateLong(const QString& isoText, const QString& locale);
// "du 1 déc. 2026 au 13 déc. 2026" ("from 1 Dec 2026 to 13 Dec 2026"); "du 13 déc. 2026" for a single day.
QString formatDateRange(const QDateTime& start, const QDateTime& end);

// The one helper for integer date keys: 20261213 for a day, 202612 for a month.
enum class KeyKind { Day, Month };
int dateKey(const QDate& date, KeyKind kind);
inline int dayKey(const QDate& date) { return dateKey(date, KeyKind::Day); }
inline int monthKey(const QDate& date) { return dateKey(date, KeyKind::Month); }
inline int dateTimeToInt(const QDateTime& dt) { return dayKey(dt.date()); }

// Monday to Sunday of the current week, each at the current time of day.
QList<QDateTime> getCurrentWeekDays(const QDateTime& now);
// The first day of each month of the current year at local midnight.
QList<QDateTime> getCurrentYearMonths(const QDateTime& now);

}  // namespace Dates
