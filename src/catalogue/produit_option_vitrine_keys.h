#pragma once

#include <QString>

// The stored names of a product's storefront options ("options_vitrine") and of its variants'
// stock ("variantes_vitrine").
namespace ProduitOptionVitrineKeys {
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString valeurs = QStringLiteral("valeurs");
inline const QString obligatoire = QStringLiteral("obligatoire");
}  // namespace ProduitOptionVitrineKeys

namespace ProduitVarianteVitrineKeys {
inline const QString selection = QStringLiteral("selection");
inline const QString stock = QStringLiteral("stock");
}  // namespace ProduitVarianteVitrineKeys
