#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of an employment contract or amendment in "contrats_employes".
namespace ContratEmployerKeys {
inline const QString& collection = Collections::contratsEmployes;

inline const QString employerId = QStringLiteral("employer_id");
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString dateEffet = QStringLiteral("date_effet");
inline const QString actif = QStringLiteral("actif");
inline const QString typeContrat = QStringLiteral("type_contrat");
inline const QString salaireBase = QStringLiteral("salaire_base");
inline const QString poste = QStringLiteral("poste");
inline const QString tempsTravail = QStringLiteral("temps_travail");
inline const QString dureeMois = QStringLiteral("duree_mois");
inline const QString dateFinPrevue = QStringLiteral("date_fin_prevue");
inline const QString motif = QStringLiteral("motif");
inline const QString documentUrl = QStringLiteral("document_url");
inline const QString creePar = QStringLiteral("cree_par");
inline const QString employer = QStringLiteral("employer");
// The employee's name beside the copy, where older contracts keep it.
inline const QString employerNom = QStringLiteral("employer_nom");

// Written, never read back: the alerts read "date_fin".
inline const QString dateFin = QStringLiteral("date_fin");
inline const QString createdAt = QStringLiteral("created_at");
inline const QString signedAt = QStringLiteral("signed_at");

// The employee's copy: "id", "nom", "photo".
inline const QString employerCopyId = QStringLiteral("id");
inline const QString employerCopyNom = QStringLiteral("nom");
inline const QString employerCopyPhoto = QStringLiteral("photo");

// The one type without an end, exactly so written.
inline const QString typeCdi = QStringLiteral("CDI");
// The first contract's type when the employee has none.
inline const QString typeCdd = QStringLiteral("CDD");
}  // namespace ContratEmployerKeys
