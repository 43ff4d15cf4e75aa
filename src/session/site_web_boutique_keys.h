/*
 * Fixes the texts under which storefront settings are stored, with the default values and the
 * closed lists their readers test against. SiteWebBoutique::fromJson and toJson use the same
 * constants, so both directions agree on each name. Changing a text here cuts the record off from
 * values already stored under the old one, which would then read as missing and take their
 * defaults. Nested maps have their sub-keys in nested namespaces, where short names such as titre
 * can be used again without a clash.
 */
#pragma once

#include <QString>
#include <QStringList>

// The stored names of a shop's storefront settings ("site_web" of a shop), in one place, in the
// order the record writes them.
namespace SiteWebBoutiqueKeys {
// Read by parseActif, which takes more than a boolean, for instance "oui" or 1.
inline const QString actif = QStringLiteral("actif");
// Trimmed and lower-cased both when read and when written.
inline const QString slug = QStringLiteral("slug");
inline const QString titre = QStringLiteral("titre");
inline const QString description = QStringLiteral("description");
inline const QString couleurPrincipale = QStringLiteral("couleur_principale");
// Read more strictly than the switch after it: a value that is no boolean makes fromJson throw.
inline const QString afficherPrix = QStringLiteral("afficher_prix");
// Stays on unless a boolean false is stored.
inline const QString afficherNomHeader = QStringLiteral("afficher_nom_header");
inline const QString modeCommande = QStringLiteral("mode_commande");
inline const QString retraitMagasinActif = QStringLiteral("retrait_magasin_actif");
inline const QString livraisonActif = QStringLiteral("livraison_actif");
// Blank text is read and written as null.
inline const QString delaiLivraisonDefaut = QStringLiteral("delai_livraison_defaut");
inline const QString paiementLivraisonActif = QStringLiteral("paiement_livraison_actif");
inline const QString commandeSansPaiementActif = QStringLiteral("commande_sans_paiement_actif");
// Its absence has a meaning: fromJson then takes the legacy flag. toJson always writes the key, so
// a record saved once no longer depends on that flag.
inline const QString djomyActif = QStringLiteral("djomy_actif");
// Not read alone: the shop's activity type and its theme are weighed with it, and the outcome is
// what toJson writes back.
inline const QString composerCadeauActif = QStringLiteral("composer_cadeau_actif");
inline const QString telephone = QStringLiteral("telephone");
inline const QString logo = QStringLiteral("logo");
// Both logo sizes are whole numbers held to 16..256 on reading, or null when none is set.
inline const QString logoLargeur = QStringLiteral("logo_largeur");
inline const QString logoHauteur = QStringLiteral("logo_hauteur");
inline const QString heroImage = QStringLiteral("hero_image");
inline const QString heroTitre = QStringLiteral("hero_titre");
inline const QString heroSousTitre = QStringLiteral("hero_sous_titre");
// A map, not a text; its sub-keys are in the namespace VitrineCopy, which differs from this
// constant only by its capital.
inline const QString vitrineCopy = QStringLiteral("vitrine_copy");
inline const QString afficherFooter = QStringLiteral("afficher_footer");
inline const QString footerTexte = QStringLiteral("footer_texte");
inline const QString footerAfficherNom = QStringLiteral("footer_afficher_nom");
inline const QString footerAfficherContact = QStringLiteral("footer_afficher_contact");
// The four legal texts sit directly in "site_web"; SiteWebLegal reads them from that same map.
inline const QString mentionsLegales = QStringLiteral("mentions_legales");
inline const QString cgv = QStringLiteral("cgv");
inline const QString politiqueConfidentialite = QStringLiteral("politique_confidentialite");
inline const QString politiqueRetours = QStringLiteral("politique_retours");
// Only ids listed in themeStyles survive reading, so a new theme has to be added there before a
// shop can keep it.
inline const QString themeStyle = QStringLiteral("theme_style");
inline const QString police = QStringLiteral("police");
// Written trimmed and lower-cased, or null when blank. It serves public addresses only while the
// status under the next key says the domain is live.
inline const QString domainePersonnalise = QStringLiteral("domaine_personnalise");
inline const QString domaineStatut = QStringLiteral("domaine_statut");
inline const QString domaineVerificationToken = QStringLiteral("domaine_verification_token");
// A list with one map per record, emptied along with the other domain fields by
// withoutCustomDomain.
inline const QString domaineDnsRecords = QStringLiteral("domaine_dns_records");
// A map; a stored value of another kind is read as if there were none.
inline const QString smsTemplates = QStringLiteral("sms_templates");
// A list of texts. A key added to this group also needs its place in the list below, a read in
// fromJson and a write in toJson.
inline const QString typesOffre = QStringLiteral("types_offre");

// Every key above, in the written order.
inline const QStringList all = {actif, slug, titre, description, couleurPrincipale, afficherPrix, afficherNomHeader, modeCommande,
                                retraitMagasinActif, livraisonActif, delaiLivraisonDefaut, paiementLivraisonActif,
                                commandeSansPaiementActif, djomyActif, composerCadeauActif, telephone, logo, logoLargeur, logoHauteur,
                                heroImage, heroTitre, heroSousTitre, vitrineCopy, afficherFooter, footerTexte, footerAfficherNom,
                                footerAfficherContact, mentionsLegales, cgv, politiqueConfidentialite, politiqueRetours, themeStyle,
                                police, domainePersonnalise, domaineStatut, domaineVerificationToken, domaineDnsRecords, smsTemplates,
                                typesOffre};

// This colour, the order mode and the theme below are repeated as member initialisers in
// SiteWebBoutique. Both places must change together, or a shop without any stored map would start
// with other defaults than one whose map merely lacks the key.
inline const QString couleurParDefaut = QStringLiteral("#006633");
inline const QString modeCommandeParDefaut = QStringLiteral("whatsapp");
// parseThemeStyle returns this without looking it up, so it has to remain one of themeStyles too.
inline const QString themeParDefaut = QStringLiteral("aurora");
// The states of a custom domain that mean it is live.
inline const QString domaineVerified = QStringLiteral("verified");
// Either state makes domaineActif true; any other text, or none, keeps the custom domain out of
// public addresses.
inline const QString domaineActive = QStringLiteral("active");

// The theme styles a storefront can take, in the catalogue's order.
inline const QStringList themeStyles = {
    QStringLiteral("aurora"),  QStringLiteral("boutique"),  QStringLiteral("marche"),   QStringLiteral("studio"),
    QStringLiteral("bazaar"),  QStringLiteral("velours"),   QStringLiteral("prestige"), QStringLiteral("impulse"),
    QStringLiteral("craft"),   QStringLiteral("sense"),     QStringLiteral("pebble"),   QStringLiteral("export"),
    QStringLiteral("fleuriste"), QStringLiteral("fiore"),   QStringLiteral("bloom"),    QStringLiteral("petal"),
    QStringLiteral("cosmika"), QStringLiteral("discover"),  QStringLiteral("cafe"),     QStringLiteral("mode"),
    QStringLiteral("trail"),   QStringLiteral("hyper"),     QStringLiteral("helix"),    QStringLiteral("electro"),
    QStringLiteral("maximize"), QStringLiteral("stride"),   QStringLiteral("nitec"),    QStringLiteral("nova"),
    QStringLiteral("bolt"),    QStringLiteral("prism"),     QStringLiteral("pulse"),    QStringLiteral("orbit"),
    QStringLiteral("nexus"),   QStringLiteral("academy"),   QStringLiteral("archive"),  QStringLiteral("independance"),
    QStringLiteral("lumen")};
// The themes that offer the gift composer unless the shop says otherwise.
inline const QStringList floralThemes = {QStringLiteral("fiore"), QStringLiteral("fleuriste"), QStringLiteral("bloom"),
                                         QStringLiteral("petal")};

// The sub-keys of "vitrine_copy".
namespace VitrineCopy {
// These names are meaningful only inside the nested map; none of them is read at the top level of
// "site_web".
inline const QString ctaPrimaire = QStringLiteral("cta_primaire");
inline const QString ctaSecondaire = QStringLiteral("cta_secondaire");
inline const QString promoBandeau = QStringLiteral("promo_bandeau");
inline const QString sectionProduits = QStringLiteral("section_produits");
inline const QString banniere1 = QStringLiteral("banniere_1");
inline const QString banniere2 = QStringLiteral("banniere_2");
}  // namespace VitrineCopy

// The sub-keys of a story banner in "vitrine_copy".
namespace StoryBanner {
inline const QString image = QStringLiteral("image");
// Same text as the top-level title key. Inside this namespace the unqualified name means this one,
// so code that needs the shop's title must qualify it.
inline const QString titre = QStringLiteral("titre");
inline const QString sousTitre = QStringLiteral("sous_titre");
inline const QString cta = QStringLiteral("cta");
inline const QString action = QStringLiteral("action");
inline const QString actionCatalogue = QStringLiteral("catalogue");
inline const QString actionComposer = QStringLiteral("composer");
}  // namespace StoryBanner

// The sub-keys of "sms_templates".
namespace SmsTemplates {
// Kept apart from the order switches above, whose stored names also start with "commande".
inline const QString commandeConfirmee = QStringLiteral("commande_confirmee");
inline const QString fulfillment = QStringLiteral("fulfillment");
inline const QString livreurProposition = QStringLiteral("livreur_proposition");
inline const QString codeValidationLivraison = QStringLiteral("code_validation_livraison");
}  // namespace SmsTemplates

// One element of "domaine_dns_records".
namespace DnsRecord {
// Such general names stay in their own namespace, so that a using-declaration elsewhere does not
// pull in type or value by accident.
inline const QString type = QStringLiteral("type");
inline const QString host = QStringLiteral("host");
inline const QString value = QStringLiteral("value");
}  // namespace DnsRecord

}  // namespace SiteWebBoutiqueKeys
