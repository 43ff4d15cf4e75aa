/*
 * Gives reading, writing and queries the same key strings; changing one changes the stored format,
 * and values saved under the old name are no longer found.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of an owner, tenant or manager in "acteurs_immobiliers", in one place.
namespace ActeurImmobilierKeys {
// An alias of the name in Collections, not a second copy.
inline const QString& collection = Collections::acteursImmobiliers;

inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString prenom = QStringLiteral("prenom");
inline const QString type = QStringLiteral("type");
inline const QString telephone = QStringLiteral("telephone");
inline const QString email = QStringLiteral("email");
inline const QString adresse = QStringLiteral("adresse");
inline const QString pieceIdentite = QStringLiteral("piece_identite");
inline const QString numeroPieceIdentite = QStringLiteral("numero_piece_identite");
inline const QString boutique = QStringLiteral("boutique");
inline const QString dateCreation = QStringLiteral("date_creation");
inline const QString searchTerme = QStringLiteral("search_terme");

// A path for queries: the dot steps into the embedded "boutique" map to its "id".
inline const QString boutiqueId = QStringLiteral("boutique.id");
}  // namespace ActeurImmobilierKeys
