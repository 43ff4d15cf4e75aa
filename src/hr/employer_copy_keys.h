#pragma once

#include <QString>

// The stored names the HR records read of an employee's copy (the map the employee file's
// toJson writes, with its "id"): who it is, its shop and its company.
namespace EmployerCopyKeys {
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString photo = QStringLiteral("photo");
inline const QString poste = QStringLiteral("poste");
inline const QString boutique = QStringLiteral("boutique");
inline const QString entreprise = QStringLiteral("entreprise");
}  // namespace EmployerCopyKeys
