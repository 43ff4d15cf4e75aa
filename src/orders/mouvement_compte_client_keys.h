#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a movement on a customer's account, in one place.
namespace MouvementCompteClientKeys {
inline const QString& collection = Collections::mouvementsCompteClient;
inline const QString type = QStringLiteral("type");
inline const QString montant = QStringLiteral("montant");
inline const QString soldeApres = QStringLiteral("solde_apres");
inline const QString client = QStringLiteral("client");
inline const QString boutique = QStringLiteral("boutique");
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
// The customer and the shop as older writers kept them, beside no "client" or "boutique" copy.
inline const QString clientId = QStringLiteral("client_id");
inline const QString clientNom = QStringLiteral("client_nom");
inline const QString boutiqueIdFlat = QStringLiteral("boutique_id");
inline const QString date = QStringLiteral("date");
inline const QString note = QStringLiteral("note");
inline const QString utilisateur = QStringLiteral("utilisateur");
// The query fields of a customer's movements in a shop.
inline const QString boutiqueId = QStringLiteral("boutique.id");
inline const QString clientIdPath = QStringLiteral("client.id");

// The stored kinds.
inline const QString depot = QStringLiteral("depot");
inline const QString retrait = QStringLiteral("retrait");
}  // namespace MouvementCompteClientKeys
