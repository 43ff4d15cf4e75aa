/*
 * Reads and writes expiry dates as text and measures them against the clock's local day. The
 * current day enters through todayMidnight, and parsed year-month-day texts also land on midnight,
 * so the two compare as whole days.
 */
#include "catalogue/lot_produit.h"

#include "foundation/dates.h"

#include <QStringList>

#include <stdexcept>

namespace LotProduit {

std::optional<QDateTime> parseDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const QStringList parts = t.split(QLatin1Char('-'));
    // Three whole numbers settle the matter: 2026-02-30 gives none and is not tried again below.
    // 2026-03-09T10:00 also splits in three, but "09T10:00" is no number, so it goes on to the
    // general parse.
    if (parts.size() == 3) {
        bool okY = false, okM = false, okD = false;
        const int y = parts[0].toInt(&okY), m = parts[1].toInt(&okM), d = parts[2].toInt(&okD);
        if (okY && okM && okD) {
            const QDate date(y, m, d);
            if (date.isValid()) return QDateTime(date, QTime(0, 0));
            return std::nullopt;
        }
    }
    try {
        const QDateTime dt = Dates::parseIsoDateTime(t);
        if (dt.isValid()) return dt.toLocalTime();
    } catch (const std::invalid_argument&) {
    }
    return std::nullopt;
}

QDateTime todayMidnight(const platform::Clock& clock) { return QDateTime(clock.now().toLocalTime().date(), QTime(0, 0)); }

QString formatDate(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString todayDate(const platform::Clock& clock) { return formatDate(todayMidnight(clock).date()); }

QString alertLimitDate(const platform::Clock& clock) { return formatDate(todayMidnight(clock).addSecs(2592000).date()); }

qint64 daysFromToday(const QDateTime& date, const platform::Clock& clock) {
    // On wall-clock time, so a change of offset between the two days shifts no day.
    const auto wallMs = [](const QDateTime& dt) { return dt.toMSecsSinceEpoch() + qint64(dt.offsetFromUtc()) * 1000; };
    // The integer division drops a part of a day: 36 hours ahead gives 1, 12 hours before today's
    // midnight gives 0.
    return (wallMs(date) - wallMs(todayMidnight(clock))) / 86400000;
}

}  // namespace LotProduit
