#pragma once

#include "clock/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The expiry dates of lots as the stock ledger writes them ("2026-03-09").
namespace LotProduit {

// A year-month-day text as that local date at midnight, else a general date-time parse; none
// for an empty or unreadable text.
std::optional<QDateTime> parseDate(const QString& text);
QString todayDate(const platform::Clock& clock);
// 30 days (2,592,000 s) after today's midnight, in the same form.
QString alertLimitDate(const platform::Clock& clock);
QDateTime todayMidnight(const platform::Clock& clock);
// Four-digit year, two-digit month and day, zero-padded: "0987-03-05".
QString formatDate(const QDate& date);
// Whole days from today's midnight to date on the local calendar, truncated toward zero
// (negative for a past date).
qint64 daysFromToday(const QDateTime& date, const platform::Clock& clock);

}  // namespace LotProduit
