#pragma once

#include <QString>

// The stored names of a supplier's copy in a purchase order.
namespace FournisseurKeys {
inline const QString nom = QStringLiteral("nom");
inline const QString telephone = QStringLiteral("telephone");
}  // namespace FournisseurKeys
