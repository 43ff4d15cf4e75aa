#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a supplier's trail entry in "traces_fournisseur", in one place: one per
// deletion made on a supplier document.
namespace TraceFournisseurKeys {
inline const QString& collection = Collections::tracesFournisseur;

inline const QString action = QStringLiteral("action");
inline const QString boutique = QStringLiteral("boutique");
inline const QString fournisseur = QStringLiteral("fournisseur");
inline const QString documentType = QStringLiteral("document_type");
inline const QString documentId = QStringLiteral("document_id");
inline const QString documentNumero = QStringLiteral("document_numero");
inline const QString payload = QStringLiteral("payload");
inline const QString date = QStringLiteral("date");
inline const QString utilisateur = QStringLiteral("utilisateur");
// Added to a loaded trace: its document id.
inline const QString id = QStringLiteral("id");

// Query paths.
inline const QString boutiqueId = QStringLiteral("boutique.id");
inline const QString fournisseurId = QStringLiteral("fournisseur.id");

// What was deleted.
inline const QString suppressionPaiement = QStringLiteral("suppression_paiement");
inline const QString suppressionLivraison = QStringLiteral("suppression_livraison");
inline const QString suppressionRecu = QStringLiteral("suppression_recu");

// The documents a trace, a payment form or the payments list refers to by id.
inline const QString typeBonCommande = QStringLiteral("bon_commande");
inline const QString typeLivraison = QStringLiteral("livraison");
}  // namespace TraceFournisseurKeys
