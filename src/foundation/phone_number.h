#pragma once

#include <QString>
#include <QStringList>

// Phone numbers as records keep them: one international form ("+224620000101"), whatever the
// form typed. Records written before hold other forms ("224620000101", "620000101"): readers
// go through storedForms or the SMS normaliser, which take all of them.
namespace PhoneNumbers {

// The region a number typed without its country code belongs to, when the form knows no other.
inline const QString homeRegion = QStringLiteral("GN");

// The number in its stored form: "+", the country code and the national number, no blanks. A
// number without its country code is read as one of `region`; the country code typed without
// "+" or behind "00" is read as such. A text that reads as no possible number comes back only
// trimmed: a form decides whether to refuse it, the store never loses what was typed.
QString stored(const QString& text, const QString& region = homeRegion);

// The region of a stored number's country code ("+224…" → "GN"), else `fallback`.
QString regionOf(const QString& phone, const QString& fallback = homeRegion);

// The number with its national digits beside it ("+224620000101 620000101"), for the search
// terms of a record: a search typed as the number is dialled at home still finds it. A text
// that reads as no number comes back trimmed.
QString searchText(const QString& phone, const QString& region = homeRegion);

// Every form under which this number may be stored, the current first: for a look-up by phone
// that must find the records of earlier versions too.
QStringList storedForms(const QString& text, const QString& region = homeRegion);

}  // namespace PhoneNumbers
