#pragma once

#include <QString>

// A transfer of stock between two shops of an enterprise ("transferts_boutiques"): the fields
// its queries name.
namespace TransfertBoutiqueKeys {
// Its entry in foundation/collections.h comes with the transfers screen.
inline const QString collection = QStringLiteral("transferts_boutiques");
inline const QString boutiqueSrc = QStringLiteral("boutiqueSrc");
inline const QString boutiqueDest = QStringLiteral("boutiqueDest");
inline const QString srcId = QStringLiteral("boutiqueSrc.id");
inline const QString srcEntrepriseId = QStringLiteral("boutiqueSrc.entreprise.id");
inline const QString destId = QStringLiteral("boutiqueDest.id");
inline const QString status = QStringLiteral("status");
inline const QString date = QStringLiteral("date");
// "status" of a transfer waiting for the receiving shop's answer.
inline const QString enAttente = QStringLiteral("en_attente");
}  // namespace TransfertBoutiqueKeys
