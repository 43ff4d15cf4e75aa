/*
 * Fixes the field names under which a promotion is stored, so that code using these constants
 * spells them the same way. The texts are part of the stored data: after a change here, records
 * written earlier no longer have a field of that name, whereas renaming a constant only touches
 * code. Being inline, each constant is one object however many sources include it.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a shop's promotion, boutiques/<id>/promotions_sociales, in one place.
namespace SocialPromotionKeys {
// A reference, so the collection's name is spelled in Collections alone.
inline const QString& collection = Collections::promotionsSociales;
inline const QString titre = QStringLiteral("titre");
inline const QString code = QStringLiteral("code");
inline const QString type = QStringLiteral("type");
inline const QString valeur = QStringLiteral("valeur");
inline const QString actif = QStringLiteral("actif");
inline const QString canal = QStringLiteral("canal");
inline const QString message = QStringLiteral("message");
inline const QString dateDebut = QStringLiteral("date_debut");
inline const QString dateFin = QStringLiteral("date_fin");
inline const QString montantMinimum = QStringLiteral("montant_minimum");
inline const QString utilisationMax = QStringLiteral("utilisation_max");
inline const QString utilisations = QStringLiteral("utilisations");
inline const QString influenceurNom = QStringLiteral("influenceur_nom");
inline const QString commandesAttribuees = QStringLiteral("commandes_attribuees");
inline const QString caAttribue = QStringLiteral("ca_attribue");
inline const QString reductionsAccordees = QStringLiteral("reductions_accordees");
inline const QString updatedAt = QStringLiteral("updated_at");
inline const QString createdAt = QStringLiteral("created_at");
}  // namespace SocialPromotionKeys
