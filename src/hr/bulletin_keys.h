#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a payslip in "bulletins", in the order the record writes them.
namespace BulletinKeys {
inline const QString& collection = Collections::bulletins;
inline const QString employe = QStringLiteral("employe");
inline const QString employerId = QStringLiteral("employer_id");
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString periode = QStringLiteral("periode");
inline const QString annee = QStringLiteral("annee");
inline const QString dateBulletin = QStringLiteral("date_bulletin");
inline const QString lignes = QStringLiteral("lignes");
inline const QString absences = QStringLiteral("absences");
inline const QString heuresTravaillees = QStringLiteral("heures_travaillees");
inline const QString heuresSupplementaires = QStringLiteral("heures_supplementaires");
inline const QString congesPayes = QStringLiteral("conges_payes");
inline const QString totalBrut = QStringLiteral("total_brut");
inline const QString totalNet = QStringLiteral("total_net");
inline const QString totalRetenues = QStringLiteral("total_retenues");
inline const QString commentaire = QStringLiteral("commentaire");
inline const QString statut = QStringLiteral("statut");
inline const QString periodeDebut = QStringLiteral("periode_debut");
inline const QString periodeFin = QStringLiteral("periode_fin");
inline const QString datePaiement = QStringLiteral("date_paiement");
inline const QString numeroBulletin = QStringLiteral("numero_bulletin");
inline const QString ytdBrut = QStringLiteral("ytd_brut");
inline const QString ytdNet = QStringLiteral("ytd_net");
inline const QString ytdRetenues = QStringLiteral("ytd_retenues");
inline const QString heuresEstimees = QStringLiteral("heures_estimees");
inline const QString validePar = QStringLiteral("valide_par");
inline const QString dateValidation = QStringLiteral("date_validation");
// A validated payslip sent back to draft keeps why, by whom and when.
inline const QString motifRetourBrouillon = QStringLiteral("motif_retour_brouillon");
inline const QString retourBrouillonPar = QStringLiteral("retour_brouillon_par");
inline const QString dateRetourBrouillon = QStringLiteral("date_retour_brouillon");
// Written at creation, never read back.
inline const QString createdAt = QStringLiteral("created_at");
// The embedded employee's and each embedded absence's id.
inline const QString copyId = QStringLiteral("id");
}  // namespace BulletinKeys

// A payslip's two steps, stored as plain texts; a document without one reads as a draft.
namespace BulletinStatut {
inline const QString brouillon = QStringLiteral("brouillon");
inline const QString valide = QStringLiteral("valide");
}  // namespace BulletinStatut
