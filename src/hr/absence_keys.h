#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of an absence in "absences".
namespace AbsenceKeys {
inline const QString& collection = Collections::absences;
inline const QString employer = QStringLiteral("employer");
inline const QString employerId = QStringLiteral("employer_id");
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString dateDebut = QStringLiteral("date_debut");
inline const QString dateFin = QStringLiteral("date_fin");
inline const QString type = QStringLiteral("type");
inline const QString justification = QStringLiteral("justification");
inline const QString fichierJustificatif = QStringLiteral("fichier_justificatif");
inline const QString status = QStringLiteral("status");
inline const QString commentaire = QStringLiteral("commentaire");
inline const QString createdAt = QStringLiteral("created_at");
// The last decision, never read back.
inline const QString validePar = QStringLiteral("valide_par");
inline const QString dateDecision = QStringLiteral("date_decision");
// The embedded employee's id.
inline const QString employerCopyId = QStringLiteral("id");
}  // namespace AbsenceKeys

// An absence's status is a plain text; a document without one reads as pending.
namespace AbsenceStatus {
inline const QString enAttente = QStringLiteral("en_attente");
inline const QString approuve = QStringLiteral("approuve");
inline const QString refuse = QStringLiteral("refuse");
}  // namespace AbsenceStatus
