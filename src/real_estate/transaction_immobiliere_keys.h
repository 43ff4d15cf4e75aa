/*
 * Holds the field names and dotted query paths under which a rent due date or payment is stored,
 * so that code reading, writing and querying the collection spells them alike. The constants are
 * inline, so one shared string serves each place that includes them.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a due date or payment in "transactions_immobilieres", in one place.
namespace TransactionImmobiliereKeys {
// Bound by reference: the collection's name keeps its single definition in Collections and no
// second string is built here.
inline const QString& collection = Collections::transactionsImmobilieres;

inline const QString id = QStringLiteral("id");
inline const QString reference = QStringLiteral("reference");
inline const QString contrat = QStringLiteral("contrat");
inline const QString bien = QStringLiteral("bien");
inline const QString locataire = QStringLiteral("locataire");
inline const QString type = QStringLiteral("type");
inline const QString montant = QStringLiteral("montant");
inline const QString datePrevue = QStringLiteral("date_prevue");
inline const QString datePaiement = QStringLiteral("date_paiement");
inline const QString statut = QStringLiteral("statut");
inline const QString modePaiement = QStringLiteral("mode_paiement");
inline const QString remarques = QStringLiteral("remarques");
inline const QString boutique = QStringLiteral("boutique");
inline const QString dateCreation = QStringLiteral("date_creation");
// From here to numeroCommande the keys belong to the record's optional fields, so a stored
// document may lack them.
inline const QString numeroEcheance = QStringLiteral("numero_echeance");
inline const QString periodiciteMois = QStringLiteral("periodicite_mois");
inline const QString periodeDebut = QStringLiteral("periode_debut");
inline const QString periodeFin = QStringLiteral("periode_fin");
inline const QString montantLoyer = QStringLiteral("montant_loyer");
inline const QString montantCharges = QStringLiteral("montant_charges");
inline const QString commandeId = QStringLiteral("commande_id");
inline const QString numeroCommande = QStringLiteral("numero_commande");
// A refund record names the paid transaction it reverses; that one is then cancelled.
inline const QString transactionRembourseeId = QStringLiteral("transaction_remboursee_id");

// Query paths.
inline const QString boutiqueId = QStringLiteral("boutique.id");
// The part before the dot repeats the contrat key above and reaches the id inside that embedded
// map; renaming one without the other leaves this query matching nothing.
inline const QString contratId = QStringLiteral("contrat.id");
inline const QString bienId = QStringLiteral("bien.id");
inline const QString locataireId = QStringLiteral("locataire.id");
}  // namespace TransactionImmobiliereKeys
