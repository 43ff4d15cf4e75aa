#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a shop's truck settings in "camion_settings" (one document per shop,
// under the shop's id): the custom operation categories of each kind.
namespace CamionSettingsKeys {
inline const QString& collection = Collections::camionSettings;

inline const QString boutique = QStringLiteral("boutique");
inline const QString depenseCustom = QStringLiteral("depense_custom");
inline const QString recetteCustom = QStringLiteral("recette_custom");
inline const QString updatedAt = QStringLiteral("updated_at");

// Inside "boutique".
inline const QString id = QStringLiteral("id");

// The field the access rule checks.
inline const QString boutiqueId = QStringLiteral("boutique.id");
}  // namespace CamionSettingsKeys
