/*
 * Reads typed phone text with libphonenumber and renders it as E.164, national digits or a region
 * code. Each public function starts from parsed(), which tries up to three readings. When none
 * gives a possible number, callers get the trimmed text or their fallback region instead of an
 * error. No state is kept here between calls.
 */
#include "foundation/phone_number.h"

#include <phonenumbers/phonenumberutil.h>

#include <optional>

namespace PhoneNumbers {

namespace {
using i18n::phonenumbers::PhoneNumberUtil;

std::optional<i18n::phonenumbers::PhoneNumber> parsed(const QString& text, const QString& region) {
    const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
    const std::string typed = text.trimmed().toStdString();
    if (typed.empty()) return std::nullopt;
    i18n::phonenumbers::PhoneNumber number;
    // A parse error ends the attempt at once: the two readings below are tried only for text that
    // parsed but has an impossible length.
    if (util->Parse(typed, region.toStdString(), &number) != PhoneNumberUtil::NO_PARSING_ERROR) return std::nullopt;
    // Digits that already begin with a country code ("224620000101", as user records held it)
    // are too long for a national number: read them as international.
    if (util->IsPossibleNumber(number)) return number;
    i18n::phonenumbers::PhoneNumber international;
    // "ZZ" is the library's unknown region, so the country must come from the digits after the
    // added "+": "224620000101" is read as "+224620000101".
    if (util->Parse("+" + typed, "ZZ", &international) == PhoneNumberUtil::NO_PARSING_ERROR && util->IsPossibleNumber(international))
        return international;
    // A leading 0 where the country dials none ("0620000102", as the SMS sender takes it).
    if (typed.front() == '0' && util->Parse(typed.substr(1), region.toStdString(), &number) == PhoneNumberUtil::NO_PARSING_ERROR &&
        util->IsPossibleNumber(number))
        return number;
    return std::nullopt;
}

// The digits dialled within the country ("620000101"), leading zeros kept where the plan has them.
QString nationalDigits(const i18n::phonenumbers::PhoneNumber& number) {
    std::string out;
    PhoneNumberUtil::GetInstance()->GetNationalSignificantNumber(number, &out);
    return QString::fromStdString(out);
}
}  // namespace

QString stored(const QString& text, const QString& region) {
    const auto number = parsed(text, region);
    if (!number) return text.trimmed();
    std::string out;
    PhoneNumberUtil::GetInstance()->Format(*number, PhoneNumberUtil::E164, &out);
    return QString::fromStdString(out);
}

QString regionOf(const QString& phone, const QString& fallback) {
    const auto number = parsed(phone, fallback);
    if (!number) return fallback;
    std::string region;
    PhoneNumberUtil::GetInstance()->GetRegionCodeForNumber(*number, &region);
    // The library answers "ZZ" when it knows no region for the number; that never reaches the
    // caller.
    return region.empty() || region == "ZZ" ? fallback : QString::fromStdString(region);
}

QString searchText(const QString& phone, const QString& region) {
    const auto number = parsed(phone, region);
    if (!number) return phone.trimmed();
    return stored(phone, region) + QLatin1Char(' ') + nationalDigits(*number);
}

QStringList storedForms(const QString& text, const QString& region) {
    QStringList forms;
    const auto add = [&forms](const QString& f) {
        // Different forms can give the same text, so each is kept once, at its first place in the
        // list.
        if (!f.isEmpty() && !forms.contains(f)) forms << f;
    };
    const auto number = parsed(text, region);
    if (!number) {
        add(text.trimmed());
        return forms;
    }
    const QString e164 = stored(text, region);
    add(e164);
    // E.164 without its "+": "+224620000101" gives "224620000101".
    add(e164.mid(1));
    add(nationalDigits(*number));
    // The text as typed comes last, for a record that kept its blanks or punctuation.
    add(text.trimmed());
    return forms;
}

}  // namespace PhoneNumbers
