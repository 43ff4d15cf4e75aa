/*
 * Gives the enterprise record its own set of key names, each one a reference to the shop's
 * constant and not a second string. SiteWebEntreprise reads and writes its map through these
 * names. The list at the end repeats them in the order toJson inserts them, so a new key has to be
 * added to the references, to the list and to both conversions.
 */
#pragma once

#include "session/site_web_boutique_keys.h"

#include <QString>
#include <QStringList>

// The stored names of an enterprise's storefront settings ("site_web" of an enterprise), in the
// order the record writes them. They mean what the same names mean for a shop.
namespace SiteWebEntrepriseKeys {
// Being bound to the shop's constant, this name follows any change made there, and so does the
// stored key of both records.
inline const QString& actif = SiteWebBoutiqueKeys::actif;
inline const QString& slug = SiteWebBoutiqueKeys::slug;
inline const QString& titre = SiteWebBoutiqueKeys::titre;
inline const QString& description = SiteWebBoutiqueKeys::description;
inline const QString& couleurPrincipale = SiteWebBoutiqueKeys::couleurPrincipale;
inline const QString& telephone = SiteWebBoutiqueKeys::telephone;
inline const QString& logo = SiteWebBoutiqueKeys::logo;
inline const QString& heroImage = SiteWebBoutiqueKeys::heroImage;
inline const QString& heroTitre = SiteWebBoutiqueKeys::heroTitre;
inline const QString& heroSousTitre = SiteWebBoutiqueKeys::heroSousTitre;
inline const QString& afficherFooter = SiteWebBoutiqueKeys::afficherFooter;
inline const QString& footerTexte = SiteWebBoutiqueKeys::footerTexte;
inline const QString& footerAfficherNom = SiteWebBoutiqueKeys::footerAfficherNom;
inline const QString& footerAfficherContact = SiteWebBoutiqueKeys::footerAfficherContact;
// SiteWebLegal looks the four legal texts up through the shop's constants, while
// SiteWebEntreprise::toJson picks them from its result through these. That works only as long as
// both name the same strings.
inline const QString& mentionsLegales = SiteWebBoutiqueKeys::mentionsLegales;
inline const QString& cgv = SiteWebBoutiqueKeys::cgv;
inline const QString& politiqueConfidentialite = SiteWebBoutiqueKeys::politiqueConfidentialite;
inline const QString& politiqueRetours = SiteWebBoutiqueKeys::politiqueRetours;
// The four domain keys describe one domain and are reset together by withoutCustomDomain.
inline const QString& domainePersonnalise = SiteWebBoutiqueKeys::domainePersonnalise;
inline const QString& domaineStatut = SiteWebBoutiqueKeys::domaineStatut;
inline const QString& domaineVerificationToken = SiteWebBoutiqueKeys::domaineVerificationToken;
inline const QString& domaineDnsRecords = SiteWebBoutiqueKeys::domaineDnsRecords;

// Every key above, in the written order.
inline const QStringList all = {actif, slug, titre, description, couleurPrincipale, telephone, logo, heroImage, heroTitre,
                                heroSousTitre, afficherFooter, footerTexte, footerAfficherNom, footerAfficherContact,
                                mentionsLegales, cgv, politiqueConfidentialite, politiqueRetours, domainePersonnalise,
                                domaineStatut, domaineVerificationToken, domaineDnsRecords};
}  // namespace SiteWebEntrepriseKeys
