#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names and states of an order draft in "commandes_brouillon", in one place.
namespace CommandeBrouillonKeys {
inline const QString& collection = Collections::commandesBrouillon;
inline const QString statut = QStringLiteral("statut");
inline const QString brouillon = QStringLiteral("brouillon");
inline const QString finalisee = QStringLiteral("finalisee");
inline const QString dateCreation = QStringLiteral("date_creation");
inline const QString dateFinalisation = QStringLiteral("date_finalisation");
inline const QString numeroPrefix = QStringLiteral("BR");
}  // namespace CommandeBrouillonKeys
