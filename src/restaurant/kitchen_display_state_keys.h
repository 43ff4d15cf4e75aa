#pragma once

#include <QString>

// The kitchen display's shared state, the JSON object of the shared file "kitchen_display_state"
// that the kitchen companion application reads. Its time is camel case, unlike its tickets'.
namespace KitchenDisplayStateKeys {
inline const QString file = QStringLiteral("kitchen_display_state");
inline const QString boutiqueNom = QStringLiteral("boutique_nom");
inline const QString boutiqueLogo = QStringLiteral("boutique_logo");
inline const QString tickets = QStringLiteral("tickets");
inline const QString updatedAt = QStringLiteral("updatedAt");
}  // namespace KitchenDisplayStateKeys
