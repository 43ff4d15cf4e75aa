#pragma once

#include <QString>

// The stored names of a storefront variant's stock ("variantes_vitrine" of a product).
namespace ProduitVarianteVitrineKeys {
inline const QString selection = QStringLiteral("selection");
inline const QString stock = QStringLiteral("stock");
}  // namespace ProduitVarianteVitrineKeys
