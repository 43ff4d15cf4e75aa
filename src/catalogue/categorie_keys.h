#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a category document in "categories", in one place.
namespace CategorieKeys {
inline const QString& collection = Collections::categories;
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString description = QStringLiteral("description");
inline const QString image = QStringLiteral("image");
inline const QString boutique = QStringLiteral("boutique");
inline const QString searchTerme = QStringLiteral("search_terme");
inline const QString boutiqueId = QStringLiteral("boutique.id");
}  // namespace CategorieKeys
