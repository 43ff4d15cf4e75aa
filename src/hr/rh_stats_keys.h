/*
 * Gives the writer and the readers of the indicators' map one shared spelling for each key. A
 * mistyped literal would compile and raise no error: QVariantMap returns an invalid value for an
 * absent key, which converts to 0. As inline variables, the constants have a single definition
 * however many sources include them.
 */
#pragma once

#include <QString>

// The names of the HR indicators' map: integers as qint64, decimals as double.
namespace RhStatsKeys {
inline const QString effectifTotal = QStringLiteral("effectif_total");
inline const QString effectifActif = QStringLiteral("effectif_actif");
inline const QString effectifEnConge = QStringLiteral("effectif_en_conge");
inline const QString congesEnAttente = QStringLiteral("conges_en_attente");
inline const QString absencesEnAttente = QStringLiteral("absences_en_attente");
inline const QString masseSalarialeAnnee = QStringLiteral("masse_salariale_annee");
inline const QString bulletinsMois = QStringLiteral("bulletins_mois");
inline const QString primesMoisTotal = QStringLiteral("primes_mois_total");
inline const QString pointagesJour = QStringLiteral("pointages_jour");
inline const QString presentsJour = QStringLiteral("presents_jour");
inline const QString absentsJour = QStringLiteral("absents_jour");
inline const QString masseSalarialeMensuelle = QStringLiteral("masse_salariale_mensuelle");
// A percentage, not a fraction: 4.5 means 4.5 %.
inline const QString tauxAbsenteismeMois = QStringLiteral("taux_absenteisme_mois");
inline const QString joursAbsenceMois = QStringLiteral("jours_absence_mois");
inline const QString anneeCourante = QStringLiteral("annee_courante");
inline const QString moisCourant = QStringLiteral("mois_courant");
}  // namespace RhStatsKeys
