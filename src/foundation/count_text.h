#pragma once

#include "foundation/app_translations.h"

#include <QString>

// A count's text in its number: "key_one" where the screen language says the singular (French 0
// and 1, English 1 only) and the tables have it, else "key". Every count a screen or a document
// says goes through here, so that no text reads "1 ventes" or "Payé (1 commandes)".
namespace CountText {
bool singular(const QString& locale, qint64 count);
// "{count}" and "@count" become the count.
QString tr(const QString& key, qint64 count);
// A text with other parameters beside its count: `name` is the parameter holding the count that
// chooses the number (one of `params` or added as the count).
QString trParams(const QString& key, const QString& name, qint64 count, TrParams params);
}  // namespace CountText
