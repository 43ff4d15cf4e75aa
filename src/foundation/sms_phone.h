#pragma once

#include <QString>

#include <optional>

// The number in the international form the SMS API expects ("+" and digits), or absent when
// nothing is left once blanks, "-" and "." are removed. Guinean mobile numbers typed without
// their country code get "+224"; nothing else is checked (letters stay as typed).
std::optional<QString> normalizeSmsPhoneNumber(const std::optional<QString>& phone);
