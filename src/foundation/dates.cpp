/*
 * Reads ISO texts into QDateTime values, prints them in a few fixed patterns, and derives integer
 * keys and week or month lists from dates. Each formatter that takes a text goes through
 * parseIsoDateTime, so a malformed text throws std::invalid_argument out of it. The parsed fields
 * are printed without conversion to local time: a text with Z or an offset shows its UTC hour, a
 * text without a zone shows the hour it was written with. English has its own patterns or month
 * names in the functions that follow the screen; other languages get the French form.
 */
#include "foundation/dates.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"

#include <QLocale>
#include <QRegularExpression>

#include <stdexcept>

namespace Dates {

namespace {

QLocale frenchLocale() { return QLocale(Money::defaultNumberLocale); }

}  // namespace

QDateTime parseIsoDateTime(const QString& text) {
    // Date, optional time (hours, then optional minutes, seconds and fraction; colons optional),
    // optional Z or offset; "T" or a space between date and time.
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-?(\\d{2})-?(\\d{2})(?:[T ](\\d{2})(?::?(\\d{2})(?::?(\\d{2})(?:[.,](\\d+))?)?)?"
        " ?([zZ]|[+-]\\d{2}(?::?\\d{2})?)?)?$"));
    // Groups that did not take part are captured as empty texts, and toInt turns those into 0, so
    // a date alone parses as midnight and "T21" as 21:00.
    const QRegularExpressionMatch m = iso.match(text.trimmed());
    if (!m.hasMatch()) throw std::invalid_argument(("Invalid date format: " + text).toStdString());
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    // The fraction is cut or padded to three digits, not rounded: ".5" gives 500 ms and ".123999"
    // gives 123 ms.
    if (m.capturedLength(7) > 0) ms = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    // The pattern checks only the number of digits; "2026-02-30" or an hour of 25 matches it and
    // is refused here.
    if (!date.isValid() || !time.isValid())
        throw std::invalid_argument(("Invalid date format: " + text).toStdString());
    const QString zone = m.captured(8);
    // No zone in the text means local time, whereas the path below returns a UTC value.
    if (zone.isEmpty()) return QDateTime(date, time);
    QDateTime utc(date, time, Qt::UTC);
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        const QString digits = zone.mid(1).remove(QLatin1Char(':'));
        // "+02:00" becomes the digits "0200", so 2 * 3600 + 0 = 7200 seconds; "+02" has no minute
        // digits and gives the same.
        const int offset = digits.left(2).toInt() * 3600 + digits.mid(2).toInt() * 60;
        // The offset is taken off to reach UTC: 12:00+02:00 becomes 10:00, and 12:00-05:30 becomes
        // 17:30.
        utc = utc.addSecs(-sign * offset);
    }
    return utc;
}

QString dateFormat(const QString& isoText) { return dateFormat(isoText, AppTranslations::locale()); }

QString dateFormat(const QString& isoText, const QString& locale) {
    const QDateTime dt = parseIsoDateTime(isoText);
    const QLocale loc(locale.isEmpty() ? Money::defaultNumberLocale : locale);
    if (loc.language() == QLocale::English)
        return loc.toString(dt, QStringLiteral("ddd, MMM d, yyyy"));
    return frenchLocale().toString(dt, QStringLiteral("ddd d MMM yyyy"));
}

QString formatDateTime(const QString& isoText) {
    return frenchLocale().toString(parseIsoDateTime(isoText), QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString formatDateFr(const QString& isoText) {
    return frenchLocale().toString(parseIsoDateTime(isoText), QStringLiteral("d MMMM yyyy HH:mm"));
}

QString formatDateRange(const QDateTime& start, const QDateTime& end) {
    // The month's name in the language of the words around it.
    const QLocale screen(AppTranslations::locale());
    // The month name follows the screen only for English, the rule dateFormat applies too; any
    // other language gets French months.
    const QLocale loc = screen.language() == QLocale::English ? screen : frenchLocale();
    const QString pattern = QStringLiteral("d MMM yyyy");
    // One day is "du 13 déc." in French but "of 13 Dec" in English: no "from" without a "to".
    if (start.date() == end.date())
        return AppTranslations::trParams(QStringLiteral("date_of_day"), {{QStringLiteral("date"), loc.toString(start, pattern)}});
    const QString from = AppTranslations::tr(QStringLiteral("du")) + QLatin1Char(' ') + loc.toString(start, pattern);
    return from + QLatin1Char(' ') + AppTranslations::tr(QStringLiteral("au")) + QLatin1Char(' ') +
           loc.toString(end, pattern);
}

QString formatDateLong(const QString& isoText) { return formatDateLong(isoText, AppTranslations::locale()); }

QString formatDateLong(const QString& isoText, const QString& locale) {
    const QDateTime dt = parseIsoDateTime(isoText);
    const QLocale loc(locale.isEmpty() ? Money::defaultNumberLocale : locale);
    if (loc.language() == QLocale::English) return loc.toString(dt, QStringLiteral("MMMM d, yyyy HH:mm"));
    return frenchLocale().toString(dt, QStringLiteral("d MMMM yyyy HH:mm"));
}

int dateKey(const QDate& date, KeyKind kind) {
    // Each step shifts by two decimal digits, so keys of ordinary four-digit years sort like the
    // dates themselves. An invalid date has year, month and day 0, which gives key 0.
    const int month = date.year() * 100 + date.month();
    return kind == KeyKind::Month ? month : month * 100 + date.day();
}

QList<QDateTime> getCurrentWeekDays(const QDateTime& now) {
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so Monday goes back 0 days and Sunday goes
    // back 6, staying in the week that is ending.
    const QDateTime monday = now.addDays(-(now.date().dayOfWeek() - 1));
    QList<QDateTime> days;
    for (int i = 0; i < 7; ++i) days.append(monday.addDays(i));
    return days;
}

QList<QDateTime> getCurrentYearMonths(const QDateTime& now) {
    const int year = now.date().year();
    QList<QDateTime> months;
    for (int m = 1; m <= 12; ++m) months.append(QDateTime(QDate(year, m, 1), QTime(0, 0)));
    return months;
}

}  // namespace Dates
