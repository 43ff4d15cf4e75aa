#pragma once

#include "foundation/collections.h"

#include <QString>

// One offer of an online order's delivery to one delivery person: "livraison_offres/<automatic
// id>", accepted on the outside storefront through its token.
namespace LivraisonOffreKeys {
inline const QString& collection = Collections::livraisonOffres;
inline const QString commandeId = QStringLiteral("commande_id");
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString livreurId = QStringLiteral("livreur_id");
inline const QString livreurNom = QStringLiteral("livreur_nom");
inline const QString livreurTelephone = QStringLiteral("livreur_telephone");
inline const QString acceptToken = QStringLiteral("accept_token");
inline const QString statut = QStringLiteral("statut");
inline const QString createdAt = QStringLiteral("created_at");
inline const QString expiredAt = QStringLiteral("expired_at");
inline const QString pending = QStringLiteral("pending");
inline const QString expired = QStringLiteral("expired");
}  // namespace LivraisonOffreKeys
