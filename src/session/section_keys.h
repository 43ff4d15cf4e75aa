#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a shop's dining area in "sections", in one place.
namespace SectionKeys {
inline const QString& collection = Collections::sections;
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString boutique = QStringLiteral("boutique");
inline const QString searchTerme = QStringLiteral("search_terme");
inline const QString boutiqueId = QStringLiteral("boutique.id");
}  // namespace SectionKeys
