/*
 * Writes a value as a short day, each overload narrowing its input for the next, down to a plain
 * date.
 */
#include "hr/fmt_date_short.h"

namespace {
const QString kFmtDateShortNone = QStringLiteral("—");
}

QString fmtDateShort(const std::optional<QDate>& value) {
    if (!value || !value->isValid()) return kFmtDateShortNone;
    return QStringLiteral("%1/%2/%3")
        .arg(value->day(), 2, 10, QLatin1Char('0'))
        .arg(value->month(), 2, 10, QLatin1Char('0'))
        .arg(value->year());
}

// Converted to local time before the date is taken: 23:30 UTC on 8 January shows 09/01 at UTC+1.
QString fmtDateShort(const std::optional<QDateTime>& value) {
    if (!value || !value->isValid()) return kFmtDateShortNone;
    return fmtDateShort(std::optional<QDate>(value->toLocalTime().date()));
}

QString fmtDateShort(const docdb::Value& value) {
    if (!value.isTimestamp()) return kFmtDateShortNone;
    return fmtDateShort(std::optional<QDateTime>(value.toDateTime()));
}
