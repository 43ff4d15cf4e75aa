#pragma once

#include "foundation/collections.h"
#include "session/site_web_boutique_keys.h"

#include <QString>
#include <QStringList>

// The fields of a shop's public storefront document, "boutiques_public/<shop id>", read by the
// outside storefront, in the order the sync writes them. Most carry the name of the shop field
// or storefront setting they come from.
namespace BoutiquePublicKeys {
namespace S = SiteWebBoutiqueKeys;
inline const QString& collection = Collections::boutiquesPublic;
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString& slug = S::slug;
inline const QString& actif = S::actif;
inline const QString nom = QStringLiteral("nom");
inline const QString& telephone = S::telephone;
inline const QString adresse = QStringLiteral("adresse");
inline const QString latitude = QStringLiteral("latitude");    // only when the shop has one
inline const QString longitude = QStringLiteral("longitude");  // only when the shop has one
inline const QString devise = QStringLiteral("devise");
inline const QString& titre = S::titre;
inline const QString& description = S::description;
inline const QString& couleurPrincipale = S::couleurPrincipale;
inline const QString& afficherPrix = S::afficherPrix;
inline const QString& afficherNomHeader = S::afficherNomHeader;
inline const QString& logo = S::logo;
inline const QString& logoLargeur = S::logoLargeur;
inline const QString& logoHauteur = S::logoHauteur;
inline const QString& heroImage = S::heroImage;
inline const QString& heroTitre = S::heroTitre;
inline const QString& heroSousTitre = S::heroSousTitre;
inline const QString& vitrineCopy = S::vitrineCopy;
inline const QString& afficherFooter = S::afficherFooter;
inline const QString& footerTexte = S::footerTexte;
inline const QString& footerAfficherNom = S::footerAfficherNom;
inline const QString& footerAfficherContact = S::footerAfficherContact;
inline const QString& mentionsLegales = S::mentionsLegales;
inline const QString& cgv = S::cgv;
inline const QString& politiqueConfidentialite = S::politiqueConfidentialite;
inline const QString& politiqueRetours = S::politiqueRetours;
inline const QString& themeStyle = S::themeStyle;
inline const QString& police = S::police;
inline const QString& domainePersonnalise = S::domainePersonnalise;
inline const QString& domaineStatut = S::domaineStatut;
// Online payment ready: the site's switch and the shop's mobile-money pair.
inline const QString djomyActif = QStringLiteral("djomy_actif");
inline const QString djomyCarteActif = QStringLiteral("djomy_carte_actif");
// The shop's own SMS account is complete; the account itself is never published.
inline const QString smsActif = QStringLiteral("sms_actif");
inline const QString& retraitMagasinActif = S::retraitMagasinActif;
inline const QString& livraisonActif = S::livraisonActif;
inline const QString& delaiLivraisonDefaut = S::delaiLivraisonDefaut;
inline const QString& paiementLivraisonActif = S::paiementLivraisonActif;
inline const QString& commandeSansPaiementActif = S::commandeSansPaiementActif;
inline const QString& composerCadeauActif = S::composerCadeauActif;
inline const QString boutiqueType = QStringLiteral("boutique_type");  // only when not blank
inline const QString& typesOffre = S::typesOffre;
inline const QString updatedAt = QStringLiteral("updated_at");

// Every field above, in the written order.
inline const QStringList all = {boutiqueId, entrepriseId, slug, actif, nom, telephone, adresse, latitude, longitude, devise, titre,
                                description, couleurPrincipale, afficherPrix, afficherNomHeader, logo, logoLargeur, logoHauteur,
                                heroImage, heroTitre, heroSousTitre, vitrineCopy, afficherFooter, footerTexte, footerAfficherNom,
                                footerAfficherContact, mentionsLegales, cgv, politiqueConfidentialite, politiqueRetours, themeStyle,
                                police, domainePersonnalise, domaineStatut, djomyActif, djomyCarteActif, smsActif,
                                retraitMagasinActif, livraisonActif, delaiLivraisonDefaut, paiementLivraisonActif,
                                commandeSansPaiementActif, composerCadeauActif, boutiqueType, typesOffre, updatedAt};
// Never published, removed by every sync: what an earlier copy of the shop or of its settings
// may have left in the document (the settings map, the service credentials, the verification
// token, the DNS records, the SMS templates, the order channel).
inline const QStringList neverPublished = {QStringLiteral("site_web"), QStringLiteral("token"), QStringLiteral("sid"),
                                           QStringLiteral("sender_name"), QStringLiteral("djomy_client_id"),
                                           QStringLiteral("djomy_client_secret"), QStringLiteral("whatsapp_api_key"),
                                           S::modeCommande, S::domaineVerificationToken, S::domaineDnsRecords, S::smsTemplates};

// The field by which the shop's public products ("produits_vitrine") name it.
inline const QString& produitsCollection = Collections::produitsVitrine;
inline const QString produitsBoutiqueId = QStringLiteral("boutique_id");
}  // namespace BoutiquePublicKeys
