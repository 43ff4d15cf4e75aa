/*
 * Strips the separators, then lets the first prefix rule that fits decide, so the order of the
 * tests matters.
 */
#include "foundation/sms_phone.h"

#include <QRegularExpression>

std::optional<QString> normalizeSmsPhoneNumber(const std::optional<QString>& phone) {
    if (!phone) return std::nullopt;
    QString p;
    p.reserve(phone->size());
    for (QChar c : *phone)
        if (!c.isSpace() && c != QLatin1Char('-') && c != QLatin1Char('.')) p += c;
    if (p.isEmpty()) return std::nullopt;
    if (p.startsWith(QLatin1Char('+'))) return p;
    if (p.startsWith(QLatin1String("00"))) return QLatin1Char('+') + p.mid(2);
    if (p.startsWith(QLatin1String("224"))) return QLatin1Char('+') + p;
    // The leading zero is optional and dropped: 0600-00-00-00 and 600000000 both become
    // +224600000000. Any other number just gets "+" below.
    static const QRegularExpression guineanMobile(QStringLiteral(R"(^0?6\d{8}$)"));
    if (guineanMobile.match(p).hasMatch()) {
        if (p.startsWith(QLatin1Char('0'))) p.remove(0, 1);
        return QStringLiteral("+224") + p;
    }
    return QLatin1Char('+') + p;
}
