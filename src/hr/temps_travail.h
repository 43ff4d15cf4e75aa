#pragma once

#include <QString>
#include <QStringList>

// An employee's working time: stored as its French name ("Temps plein"), shown in the screen's
// language.
namespace TempsTravail {
// The six stored names, in the order the forms offer them.
const QStringList& choices();
// The stored name in the screen's language; a name outside the six as it is.
QString label(const QString& stored);
}  // namespace TempsTravail
