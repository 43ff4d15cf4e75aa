#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a bonus in "primes", in the order the record writes them.
namespace PrimeKeys {
inline const QString& collection = Collections::primes;
inline const QString employer = QStringLiteral("employer");
inline const QString employerId = QStringLiteral("employer_id");
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString type = QStringLiteral("type");
inline const QString montant = QStringLiteral("montant");
inline const QString statut = QStringLiteral("statut");
inline const QString periode = QStringLiteral("periode");
inline const QString annee = QStringLiteral("annee");
inline const QString libelle = QStringLiteral("libelle");
inline const QString motif = QStringLiteral("motif");
inline const QString recurrente = QStringLiteral("recurrente");
inline const QString dateAttribution = QStringLiteral("date_attribution");
inline const QString bulletinId = QStringLiteral("bulletin_id");
inline const QString creePar = QStringLiteral("cree_par");
// Written by the writers, never read back.
inline const QString createdAt = QStringLiteral("created_at");
inline const QString updatedAt = QStringLiteral("updated_at");
// The embedded employee's id.
inline const QString employerCopyId = QStringLiteral("id");
}  // namespace PrimeKeys
