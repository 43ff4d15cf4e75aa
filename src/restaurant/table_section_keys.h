#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a restaurant table in "tables", in one place.
namespace TableSectionKeys {
inline const QString& collection = Collections::tables;
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
// The number some tables carry instead of a name.
inline const QString numero = QStringLiteral("numero");
inline const QString section = QStringLiteral("section");
inline const QString searchTerme = QStringLiteral("search_terme");
// Query paths through the embedded area and its shop.
inline const QString sectionId = QStringLiteral("section.id");
inline const QString sectionBoutiqueId = QStringLiteral("section.boutique.id");
}  // namespace TableSectionKeys
