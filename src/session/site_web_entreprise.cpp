/*
 * Turns a stored settings map into a storefront record and back, and answers small questions about
 * its slug, its shown name and its custom domain. fromJson reads leniently and leaves the legal
 * texts to SiteWebLegal, while toJson does the stricter clean-up of blanks and letter case on the
 * way out. Run one after the other they normalise a map, which is how composeEntrepriseWrite uses
 * them. copyWith and withoutCustomDomain return changed copies and leave the record they are
 * called on as it was.
 */
#include "session/site_web_entreprise.h"

#include "foundation/record_fields.h"
#include "session/site_web_boutique.h"
#include "session/site_web_entreprise_keys.h"

namespace EntSiteK = SiteWebEntrepriseKeys;

namespace {
// Blank text counts as no text: "  " gives none and " a " gives "a".
std::optional<QString> siteEntrepriseTrimmedOrNull(const std::optional<QString>& t) {
    if (!t || t->trimmed().isEmpty()) return std::nullopt;
    return t->trimmed();
}
}  // namespace

SiteWebEntreprise SiteWebEntreprise::fromJson(const std::optional<docdb::Map>& map) {
    SiteWebEntreprise s;
    if (!map) return s;
    const docdb::Map& m = *map;
    const auto text = [&m](const QString& key) { return records::textForm(m.value(key)); };
    // Only a stored boolean false turns the flag off. A null, a number or the text "false" is not
    // a boolean, so the flag stays on.
    const auto trueUnlessFalse = [&m](const QString& key) {
        const docdb::Value v = m.value(key);
        return !(v.isBool() && !v.toBool());
    };
    // The legal texts do not go through text(), so markup that shows nothing, such as an empty
    // paragraph, is held as none.
    const SiteWebLegal legal = SiteWebLegal::fromJson(m);
    s.actif = SiteWebBoutique::parseActif(m.value(EntSiteK::actif));
    // toJson trims and lower-cases the slug again, because the field is public and may have been
    // set since it was read.
    s.slug = text(EntSiteK::slug).value_or(QString()).trimmed().toLower();
    s.titre = text(EntSiteK::titre);
    s.description = text(EntSiteK::description);
    // The default colour stands in only for a value without a text form; the text itself is not
    // checked to be a colour.
    s.couleurPrincipale = text(EntSiteK::couleurPrincipale).value_or(SiteWebBoutiqueKeys::couleurParDefaut);
    s.telephone = text(EntSiteK::telephone);
    s.logo = text(EntSiteK::logo);
    s.heroImage = text(EntSiteK::heroImage);
    s.heroTitre = text(EntSiteK::heroTitre);
    s.heroSousTitre = text(EntSiteK::heroSousTitre);
    s.afficherFooter = trueUnlessFalse(EntSiteK::afficherFooter);
    s.footerTexte = text(EntSiteK::footerTexte);
    s.footerAfficherNom = trueUnlessFalse(EntSiteK::footerAfficherNom);
    s.footerAfficherContact = trueUnlessFalse(EntSiteK::footerAfficherContact);
    s.mentionsLegales = legal.mentionsLegales;
    s.cgv = legal.cgv;
    s.politiqueConfidentialite = legal.politiqueConfidentialite;
    s.politiqueRetours = legal.politiqueRetours;
    s.domainePersonnalise = text(EntSiteK::domainePersonnalise);
    s.domaineStatut = text(EntSiteK::domaineStatut);
    s.domaineVerificationToken = text(EntSiteK::domaineVerificationToken);
    s.domaineDnsRecords = StorefrontDomainDnsRecord::parseList(m.value(EntSiteK::domaineDnsRecords));
    return s;
}

docdb::Map SiteWebEntreprise::toJson() const {
    // Filters the fields as they are now, so a legal text that was blanked directly on the record
    // is caught as well as one read by fromJson.
    const docdb::Map shown = legal().toJson();
    const std::optional<QString> domaine = siteEntrepriseTrimmedOrNull(domainePersonnalise);
    docdb::Map m;
    m.insert(EntSiteK::actif, actif);
    m.insert(EntSiteK::slug, slug.trimmed().toLower());
    m.insert(EntSiteK::titre, records::nullable(titre));
    m.insert(EntSiteK::description, records::nullable(description));
    m.insert(EntSiteK::couleurPrincipale, couleurPrincipale);
    m.insert(EntSiteK::telephone, records::nullable(telephone));
    m.insert(EntSiteK::logo, records::nullable(logo));
    m.insert(EntSiteK::heroImage, records::nullable(heroImage));
    m.insert(EntSiteK::heroTitre, records::nullable(heroTitre));
    m.insert(EntSiteK::heroSousTitre, records::nullable(heroSousTitre));
    m.insert(EntSiteK::afficherFooter, afficherFooter);
    m.insert(EntSiteK::footerTexte, records::nullable(siteEntrepriseTrimmedOrNull(footerTexte)));
    m.insert(EntSiteK::footerAfficherNom, footerAfficherNom);
    m.insert(EntSiteK::footerAfficherContact, footerAfficherContact);
    for (const QString& key : {EntSiteK::mentionsLegales, EntSiteK::cgv, EntSiteK::politiqueConfidentialite, EntSiteK::politiqueRetours})
        m.insert(key, shown.value(key));  // null when it has no visible text
    // The domain is lower-cased only on writing; a record that was just read keeps the stored
    // letter case.
    m.insert(EntSiteK::domainePersonnalise, domaine ? docdb::Value(domaine->toLower()) : docdb::Value());
    m.insert(EntSiteK::domaineStatut, records::nullable(domaineStatut));
    m.insert(EntSiteK::domaineVerificationToken, records::nullable(domaineVerificationToken));
    m.insert(EntSiteK::domaineDnsRecords, StorefrontDomainDnsRecord::toJsonList(domaineDnsRecords));
    return m;
}

// A field left as none keeps its present value, so this cannot clear a text; withoutCustomDomain
// does that. The record list differs: an empty list that is given replaces the old one.
SiteWebEntreprise SiteWebEntreprise::copyWith(const Changes& c) const {
    SiteWebEntreprise s = *this;
    if (c.domainePersonnalise) s.domainePersonnalise = c.domainePersonnalise;
    if (c.domaineStatut) s.domaineStatut = c.domaineStatut;
    if (c.domaineVerificationToken) s.domaineVerificationToken = c.domaineVerificationToken;
    if (c.domaineDnsRecords) s.domaineDnsRecords = *c.domaineDnsRecords;
    return s;
}

// The four fields are cleared together so that no state, token or record of the dropped domain
// stays behind. toJson then writes the three texts as null, which replaces the stored ones in a
// merge.
SiteWebEntreprise SiteWebEntreprise::withoutCustomDomain() const {
    SiteWebEntreprise s = *this;
    s.domainePersonnalise.reset();
    s.domaineStatut.reset();
    s.domaineVerificationToken.reset();
    s.domaineDnsRecords.clear();
    return s;
}

bool SiteWebEntreprise::domaineActif() const {
    // Both parts are needed: a blank domain is inactive whatever its state, and an unset state
    // equals neither constant. The state is compared exactly, letter case included.
    return domainePersonnalise && !domainePersonnalise->trimmed().isEmpty() &&
           (domaineStatut == SiteWebBoutiqueKeys::domaineVerified || domaineStatut == SiteWebBoutiqueKeys::domaineActive);
}

SiteWebLegal SiteWebEntreprise::legal() const { return SiteWebLegal{mentionsLegales, cgv, politiqueConfidentialite, politiqueRetours}; }

QString SiteWebEntreprise::slugParDefaut(const QString& nom) const {
    // A stored slug wins and does not pass through slugify: " Shop-A " gives "shop-a".
    if (!slug.trimmed().isEmpty()) return slug.trimmed().toLower();
    const QString t = titre ? titre->trimmed() : QString();
    return SiteWebBoutique::slugify(t.isEmpty() ? nom : t);
}

QString SiteWebEntreprise::nomAffiche(const QString& nom) const {
    const QString t = titre ? titre->trimmed() : QString();
    // A title of spaces counts as missing, so title "  " with name " Atelier " shows "Atelier".
    return t.isEmpty() ? nom.trimmed() : t;
}
