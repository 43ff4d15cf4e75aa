#pragma once

#include <QDateTime>
#include <QString>

// The values the users page makes for a new user.
namespace UserCodes {

// The personal code: a number from 0 to 999,998, six digits with leading zeros. Not checked
// against other users' codes.
QString generateUniqueCode();
// Six digits, each drawn uniformly.
QString generatePassword();
// "2024-07-30 14:05:09.123456"; the last three digits are left out when micros is 0.
QString signupDateText(const QDateTime& local, int micros = 0);

}  // namespace UserCodes
