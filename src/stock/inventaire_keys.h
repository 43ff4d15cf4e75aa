#pragma once

#include "foundation/collections.h"

#include <QString>

// A count of one stock location of one shop in "inventaires", its lines and what the writers
// add (the scan's origin and lines, the offline replay's marks).
namespace InventaireKeys {
inline const QString& collection = Collections::inventaires;
inline const QString date = QStringLiteral("date");
inline const QString dateOnly = QStringLiteral("date_only");
inline const QString note = QStringLiteral("note");
inline const QString lignes = QStringLiteral("lignes");
inline const QString boutique = QStringLiteral("boutique");
inline const QString utilisateur = QStringLiteral("utilisateur");
inline const QString status = QStringLiteral("status");
inline const QString stockApplied = QStringLiteral("stock_applied");
inline const QString stockAppliedAt = QStringLiteral("stock_applied_at");
inline const QString origine = QStringLiteral("origine");
inline const QString emplacement = QStringLiteral("emplacement");
inline const QString entrepotId = QStringLiteral("entrepot_id");
inline const QString entrepot = QStringLiteral("entrepot");
inline const QString entrepotNom = QStringLiteral("nom");  // in "entrepot", beside "id"
inline const QString id = QStringLiteral("id");  // of the embedded shop, user and warehouse
inline const QString syncedAt = QStringLiteral("synced_at");
inline const QString offlineTimestamp = QStringLiteral("offline_timestamp");
// Set by a deletion in the batch that removes the document: the store refuses that update once
// the document is gone, so a second deletion reverses nothing.
inline const QString suppressionAt = QStringLiteral("suppression_at");

// A count whose lines do not fit its own document keeps the first of them in "lignes" and the
// others in "inventaires"/{id}/"inventaire_lignes"/"1", "2", … ("lignes" each), written in its
// batch; "lignes_documents" says how many, "nombre_lignes" how many lines in all.
inline const QString& lignesCollection = Collections::inventaireLignes;
inline const QString lignesDocuments = QStringLiteral("lignes_documents");
inline const QString nombreLignes = QStringLiteral("nombre_lignes");

// Query paths through the embedded shop and user.
inline const QString boutiqueId = QStringLiteral("boutique.id");
inline const QString utilisateurId = QStringLiteral("utilisateur.id");

// A line of "lignes".
inline const QString produit = QStringLiteral("produit");
inline const QString ancienStock = QStringLiteral("ancien_stock");
inline const QString nouveauStock = QStringLiteral("nouveau_stock");
inline const QString conditionnements = QStringLiteral("conditionnements");
inline const QString creeParScan = QStringLiteral("cree_par_scan");
inline const QString codesRattaches = QStringLiteral("codes_rattaches");

inline const QString synced = QStringLiteral("synced");  // "status", always
inline const QString origineScan = QStringLiteral("scan");
// "cree_via" of a product made by a scanned count.
inline const QString creeVia = QStringLiteral("cree_via");
inline const QString creeViaScan = QStringLiteral("inventaire_scan");
}  // namespace InventaireKeys
