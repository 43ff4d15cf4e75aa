#pragma once

#include <QString>

// The stored names of a product's storefront option (an entry of its "options_vitrine").
namespace ProduitOptionVitrineKeys {
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString valeurs = QStringLiteral("valeurs");
inline const QString obligatoire = QStringLiteral("obligatoire");
}  // namespace ProduitOptionVitrineKeys
