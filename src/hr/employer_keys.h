#pragma once

#include "foundation/collections.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"

#include <QString>
#include <QStringList>

// The stored names of an employee in "employes", in the order the record writes them, which
// absences, leave, bonuses and payslips embed whole under "employer".
namespace EmployerKeys {
inline const QString& collection = Collections::employes;

inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString telephone = QStringLiteral("telephone");
inline const QString email = QStringLiteral("email");
inline const QString adresse = QStringLiteral("adresse");
inline const QString poste = QStringLiteral("poste");
inline const QString dateEngagement = QStringLiteral("date_engagement");
inline const QString dateFin = QStringLiteral("date_fin");
inline const QString salaireBase = QStringLiteral("salaire_base");
// Older files keep the base salary here; read where "salaire_base" is missing.
inline const QString salaire = QStringLiteral("salaire");
inline const QString matricule = QStringLiteral("matricule");
inline const QString departement = QStringLiteral("departement");
inline const QString typeContrat = QStringLiteral("type_contrat");
inline const QString dureeContrat = QStringLiteral("duree_contrat");
inline const QString tempsTravail = QStringLiteral("temps_travail");
inline const QString numeroFiscal = QStringLiteral("numero_fiscal");
inline const QString numeroSecuriteSociale = QStringLiteral("numero_securite_sociale");
inline const QString avantageNature = QStringLiteral("avantage_nature");
inline const QString primesEventuelles = QStringLiteral("primes_eventuelles");
inline const QString fraisProfessionnels = QStringLiteral("frais_professionnels");
inline const QString mutuelleSante = QStringLiteral("mutuelle_sante");
inline const QString assuranceVie = QStringLiteral("assurance_vie");
inline const QString impotRevenu = QStringLiteral("impot_revenu");
inline const QString nomBanque = QStringLiteral("nom_banque");
inline const QString iban = QStringLiteral("iban");
inline const QString bic = QStringLiteral("bic");
inline const QString photo = QStringLiteral("photo");
inline const QString status = QStringLiteral("status");
inline const QString competences = QStringLiteral("competences");
inline const QString documents = QStringLiteral("documents");
inline const QString boutique = QStringLiteral("boutique");
inline const QString entreprise = QStringLiteral("entreprise");
inline const QString compteUtilisateurId = QStringLiteral("compte_utilisateur_id");
inline const QString biometricUserId = QStringLiteral("biometric_user_id");
inline const QString dateNaissance = QStringLiteral("date_naissance");
inline const QString lieuNaissance = QStringLiteral("lieu_naissance");
inline const QString nationalite = QStringLiteral("nationalite");
inline const QString numeroPieceIdentite = QStringLiteral("numero_piece_identite");
inline const QString primeTransport = QStringLiteral("prime_transport");
inline const QString primeChertevie = QStringLiteral("prime_cherte_vie");
inline const QString primeLogement = QStringLiteral("prime_logement");
inline const QString& searchTerme = SearchTerms::searchTermeKey;

// Written, never read back.
inline const QString createdAt = QStringLiteral("created_at");
inline const QString updatedAt = QStringLiteral("updated_at");
inline const QString biometricConsentAt = QStringLiteral("biometric_consent_at");

// The shop's mobile-money credentials, never carried by an HR document.
inline const QString djomyClientId = QStringLiteral("djomy_client_id");
inline const QString djomyClientSecret = QStringLiteral("djomy_client_secret");

// Query paths.
inline const QString& boutiqueId = records::boutiqueIdPath;
inline const QString boutiqueEntrepriseId = QStringLiteral("boutique.entreprise.id");
inline const QString& entrepriseId = records::entrepriseIdPath;

// The amounts a stored text is accepted for (digits grouped by spaces), in the order they are read.
inline const QStringList amounts{dureeContrat,  salaireBase,    avantageNature, impotRevenu,
                                 primesEventuelles, fraisProfessionnels, mutuelleSante, assuranceVie,
                                 primeTransport, primeChertevie, primeLogement};
}  // namespace EmployerKeys
