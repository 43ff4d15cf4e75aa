#pragma once

#include "foundation/collections.h"
#include "session/boutique_public_keys.h"
#include "session/site_web_entreprise_keys.h"

#include <QString>
#include <QStringList>

// The fields of an enterprise's public storefront document, "entreprises_public/<enterprise
// id>", read by the outside storefront, in the order the sync writes them, and of the summaries
// of its published shops under "boutiques".
namespace EntreprisePublicKeys {
namespace S = SiteWebEntrepriseKeys;
inline const QString& collection = Collections::entreprisesPublic;
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString& slug = S::slug;
inline const QString& actif = S::actif;
inline const QString nom = QStringLiteral("nom");
inline const QString& telephone = S::telephone;
inline const QString& logo = S::logo;
inline const QString& titre = S::titre;
inline const QString& description = S::description;
inline const QString& couleurPrincipale = S::couleurPrincipale;
inline const QString& heroImage = S::heroImage;
inline const QString& heroTitre = S::heroTitre;
inline const QString& heroSousTitre = S::heroSousTitre;
inline const QString& afficherFooter = S::afficherFooter;
inline const QString& footerTexte = S::footerTexte;
inline const QString& footerAfficherNom = S::footerAfficherNom;
inline const QString& footerAfficherContact = S::footerAfficherContact;
inline const QString& mentionsLegales = S::mentionsLegales;
inline const QString& cgv = S::cgv;
inline const QString& politiqueConfidentialite = S::politiqueConfidentialite;
inline const QString& politiqueRetours = S::politiqueRetours;
inline const QString boutiques = QStringLiteral("boutiques");
inline const QString& domainePersonnalise = S::domainePersonnalise;
inline const QString& domaineStatut = S::domaineStatut;
inline const QString updatedAt = QStringLiteral("updated_at");

// Every field above, in the written order.
inline const QStringList all = {entrepriseId, slug, actif, nom, telephone, logo, titre, description, couleurPrincipale, heroImage,
                                heroTitre, heroSousTitre, afficherFooter, footerTexte, footerAfficherNom, footerAfficherContact,
                                mentionsLegales, cgv, politiqueConfidentialite, politiqueRetours, boutiques, domainePersonnalise,
                                domaineStatut, updatedAt};

// Written on every sync, null when the setting is absent: a cleared text is cleared online too.
inline const QStringList alwaysWritten = {footerTexte, mentionsLegales, cgv, politiqueConfidentialite, politiqueRetours,
                                          domainePersonnalise, domaineStatut};

// One published shop in "boutiques", from its public document.
namespace Shop {
namespace P = BoutiquePublicKeys;
inline const QString& boutiqueId = P::boutiqueId;
inline const QString& slug = P::slug;
inline const QString& nom = P::nom;
inline const QString& telephone = P::telephone;
inline const QString& adresse = P::adresse;
inline const QString& logo = P::logo;
inline const QString& devise = P::devise;
inline const QString& afficherPrix = P::afficherPrix;
inline const QString& latitude = P::latitude;    // only when present and not null
inline const QString& longitude = P::longitude;  // only when present and not null
inline const QString deviseParDefaut = QStringLiteral("GNF");
}  // namespace Shop
}  // namespace EntreprisePublicKeys
