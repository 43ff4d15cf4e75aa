/*
 * Gives RetourDefectueux one spelling for the fields it reads, writes and filters on. Changing a
 * text here cuts the code off from documents already stored: fromJson would treat the old field as
 * missing and the queries would no longer match it. The names of reasons and compensations are
 * kept elsewhere, in the tables beside the conversions.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a defective-goods return, and of the refund line it adds to an order's
// "paiements".
namespace RetourDefectueuxKeys {
inline const QString& collection = Collections::retoursDefectueux;
inline const QString numero = QStringLiteral("numero");
inline const QString commandeId = QStringLiteral("commande_id");
inline const QString commandeNumero = QStringLiteral("commande_numero");
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString produitId = QStringLiteral("produit_id");
inline const QString produitNom = QStringLiteral("produit_nom");
inline const QString quantite = QStringLiteral("quantite");
inline const QString montant = QStringLiteral("montant");
inline const QString motif = QStringLiteral("motif");
inline const QString compensation = QStringLiteral("compensation");
inline const QString statut = QStringLiteral("statut");
// Carries the report's range and its order, so it is stored as a timestamp, not as text.
inline const QString date = QStringLiteral("date");
inline const QString commentaire = QStringLiteral("commentaire");
inline const QString clientId = QStringLiteral("client_id");
inline const QString clientNom = QStringLiteral("client_nom");
inline const QString operateurId = QStringLiteral("operateur_id");
inline const QString operateurNom = QStringLiteral("operateur_nom");
inline const QString suivreStock = QStringLiteral("suivre_stock");
// The refund line's own.
inline const QString retourId = QStringLiteral("retour_id");

// The stored names of the enumerations.
inline const QString refuse = QStringLiteral("refuse");
// Written by statutName but not looked for on reading, where whatever is not refuse counts as
// compensated.
inline const QString compense = QStringLiteral("compense");
}  // namespace RetourDefectueuxKeys
