#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a cart line (the signed-in user's cart, and "paniers"), in one place.
namespace PanierKeys {
inline const QString& collection = Collections::paniers;
inline const QString id = QStringLiteral("id");
inline const QString produit = QStringLiteral("produit");
inline const QString quantite = QStringLiteral("quantite");
inline const QString course = QStringLiteral("course");
// The course under its former name, still on lines of older orders.
inline const QString passage = QStringLiteral("passage");
inline const QString conditionnement = QStringLiteral("conditionnement");
// Kept on the line's copy of its product: the line's note, and the price before the seller
// changed it.
inline const QString note = QStringLiteral("note");
inline const QString prixOriginal = QStringLiteral("prix_original");
// The local cart's map of its line slots in the cart's order.
inline const QString lignes = QStringLiteral("lignes");
}  // namespace PanierKeys
