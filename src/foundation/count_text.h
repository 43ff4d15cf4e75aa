#pragma once

#include <QString>

// A count's text in its number: "key_one" where the screen language says the singular (French 0
// and 1, English 1 only) and the tables have it, else "key"; "{count}" and "@count" become the count.
namespace CountText {
bool singular(const QString& locale, qint64 count);
QString tr(const QString& key, qint64 count);
}  // namespace CountText
