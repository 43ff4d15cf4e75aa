#include "users/user_codes.h"

#include "platform/sodium_init.h"

#include <sodium.h>

namespace UserCodes {

// Both come from the system's secure source: a code or password drawn from a generator seeded
// with the time could be guessed from when the user was created.
QString generateUniqueCode() {
    platform::ensureSodium();
    return QStringLiteral("%1").arg(randombytes_uniform(999999), 6, 10, QLatin1Char('0'));
}

QString generatePassword() {
    platform::ensureSodium();
    QString out;
    for (int i = 0; i < 6; ++i) out += QChar(u'0' + char16_t(randombytes_uniform(10)));
    return out;
}

QString signupDateText(const QDateTime& local, int micros) {
    QString text = local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (micros > 0) text += QStringLiteral("%1").arg(micros % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

}  // namespace UserCodes
