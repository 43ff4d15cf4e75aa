/*
 * Turns the stored storefront map into a typed record and back, and derives from that record what
 * a site shows: name, slug, live domain and the default for unpaid orders. fromJson does the
 * lenient work, sending each value through a reader that picks the default, so the other methods
 * can rely on normalised fields. toJson repeats the trimming and lower-casing of some texts,
 * because fields are public and copyWith stores what it is given unchecked. Records are changed by
 * copying; the const methods leave their own record as it was.
 */
#include "session/site_web_boutique.h"

#include "foundation/record_fields.h"
#include "foundation/storefront_host.h"
#include "session/site_web_boutique_keys.h"
#include "session/site_web_persist.h"
#include "session/storefront_gift_composer.h"
#include "session/storefront_typography.h"

#include <algorithm>

namespace SiteK = SiteWebBoutiqueKeys;

namespace {

std::optional<QString> siteWebTextForm(const docdb::Map& m, const QString& key) { return records::textForm(m.value(key)); }

// For switches that start on: a stored boolean false is the one value that turns them off. A
// missing key, a null or the text "false" leaves them on.
bool siteWebTrueUnlessFalse(const docdb::Map& m, const QString& key) {
    const docdb::Value v = m.value(key);
    return !(v.isBool() && !v.toBool());
}

// Folds blank text into no text, so "   " and a missing value are the same to the caller, while "
// 2 jours " becomes "2 jours".
std::optional<QString> siteWebTrimmedOrNull(const std::optional<QString>& t) {
    if (!t || t->trimmed().isEmpty()) return std::nullopt;
    return t->trimmed();
}

}  // namespace

bool SiteWebBoutique::parseActif(const docdb::Value& value) { return records::parseSwitch(value); }

QString SiteWebBoutique::parseThemeStyle(const docdb::Value& value) {
    const QString t = records::textForm(value).value_or(QString()).trimmed().toLower();
    // The test runs on the normalised text: " Nova " is found as "nova", while an unknown id or no
    // text at all falls back to the default.
    return SiteK::themeStyles.contains(t) ? t : SiteK::themeParDefaut;
}

std::optional<qint64> SiteWebBoutique::parseLogoDimension(const docdb::Value& value) {
    const std::optional<QString> t = records::textForm(value);
    if (!t) return std::nullopt;
    bool ok = false;
    const qint64 n = t->trimmed().toLongLong(&ok, 10);
    // Zero and negatives are refused before the clamp, which would otherwise raise them to 16. So
    // "8" gives 16, "120" stays 120, "900" gives 256, and "0", "-5" or "12.5" give none.
    if (!ok || n <= 0) return std::nullopt;
    return std::clamp<qint64>(n, 16, 256);
}

SiteWebBoutique SiteWebBoutique::fromJson(const std::optional<docdb::Map>& map, const std::optional<QString>& typeActivite,
                                          bool legacyDjomyVitrine) {
    SiteWebBoutique s;
    // No map at all differs from an empty one: the member initialisers of the class stand as they
    // are, and the activity type is not consulted, so the gift composer stays off.
    if (!map) {
        s.djomyActif = legacyDjomyVitrine;
        return s;
    }
    const docdb::Map& m = *map;
    // The legal texts lie at the top level of the same map, not in a map of their own, hence the
    // whole of m is passed.
    const SiteWebLegal legal = SiteWebLegal::fromJson(m);
    s.actif = parseActif(m.value(SiteK::actif));
    s.slug = siteWebTextForm(m, SiteK::slug).value_or(QString()).trimmed().toLower();
    s.titre = records::optionalText(m, SiteK::titre);
    s.description = records::optionalText(m, SiteK::description);
    s.couleurPrincipale = records::textOr(m, SiteK::couleurPrincipale, SiteK::couleurParDefaut);
    s.afficherPrix = records::boolOr(m, SiteK::afficherPrix, true);
    s.afficherNomHeader = siteWebTrueUnlessFalse(m, SiteK::afficherNomHeader);
    s.modeCommande = records::textOr(m, SiteK::modeCommande, SiteK::modeCommandeParDefaut);
    s.retraitMagasinActif = siteWebTrueUnlessFalse(m, SiteK::retraitMagasinActif);
    // Delivery and payment on delivery start off, so they take the strict reading, the mirror of
    // siteWebTrueUnlessFalse: a missing key leaves them off.
    s.livraisonActif = records::isExactlyTrue(m, SiteK::livraisonActif);
    s.delaiLivraisonDefaut = siteWebTrimmedOrNull(siteWebTextForm(m, SiteK::delaiLivraisonDefaut));
    s.paiementLivraisonActif = records::isExactlyTrue(m, SiteK::paiementLivraisonActif);
    s.commandeSansPaiementActif = siteWebTrueUnlessFalse(m, SiteK::commandeSansPaiementActif);
    // The presence of the key decides, not its value. Once it is stored, the legacy flag no longer
    // counts, even when the stored value is false.
    s.djomyActif = m.contains(SiteK::djomyActif) ? records::isExactlyTrue(m, SiteK::djomyActif) : legacyDjomyVitrine;
    // Has to come before the gift composer, whose default depends on the normalised theme and not
    // on the raw stored text.
    s.themeStyle = parseThemeStyle(m.value(SiteK::themeStyle));
    s.composerCadeauActif = storefrontComposerCadeauEnabled(typeActivite, m.value(SiteK::composerCadeauActif), s.themeStyle);
    s.telephone = siteWebTextForm(m, SiteK::telephone);
    s.logo = siteWebTextForm(m, SiteK::logo);
    s.logoLargeur = parseLogoDimension(m.value(SiteK::logoLargeur));
    s.logoHauteur = parseLogoDimension(m.value(SiteK::logoHauteur));
    s.heroImage = siteWebTextForm(m, SiteK::heroImage);
    s.heroTitre = siteWebTextForm(m, SiteK::heroTitre);
    s.heroSousTitre = siteWebTextForm(m, SiteK::heroSousTitre);
    s.vitrineCopy = SiteWebVitrineCopy::fromJson(m.value(SiteK::vitrineCopy));
    s.afficherFooter = siteWebTrueUnlessFalse(m, SiteK::afficherFooter);
    s.footerTexte = siteWebTextForm(m, SiteK::footerTexte);
    s.footerAfficherNom = siteWebTrueUnlessFalse(m, SiteK::footerAfficherNom);
    s.footerAfficherContact = siteWebTrueUnlessFalse(m, SiteK::footerAfficherContact);
    s.mentionsLegales = legal.mentionsLegales;
    s.cgv = legal.cgv;
    s.politiqueConfidentialite = legal.politiqueConfidentialite;
    s.politiqueRetours = legal.politiqueRetours;
    s.police = StorefrontTypography::normalizePoliceId(siteWebTextForm(m, SiteK::police));
    s.domainePersonnalise = siteWebTextForm(m, SiteK::domainePersonnalise);
    s.domaineStatut = siteWebTextForm(m, SiteK::domaineStatut);
    s.domaineVerificationToken = siteWebTextForm(m, SiteK::domaineVerificationToken);
    s.domaineDnsRecords = StorefrontDomainDnsRecord::parseList(m.value(SiteK::domaineDnsRecords));
    const docdb::Value sms = m.value(SiteK::smsTemplates);
    // Anything stored here that is no map is passed on as none, so the templates' own reader deals
    // with a single absent case.
    s.smsTemplates = SiteWebSmsTemplates::fromJson(sms.isMap() ? std::optional<docdb::Map>(sms.toMap()) : std::nullopt);
    s.typesOffre = SiteWebOffreProduits::parseList(m.value(SiteK::typesOffre));
    return s;
}

docdb::Map SiteWebBoutique::toJson() const {
    // The counterpart of records::nullable for whole numbers: an absent size is written as an
    // explicit null.
    const auto opt = [](const std::optional<qint64>& n) { return n ? docdb::Value(*n) : docdb::Value(); };
    docdb::Array kinds;
    for (const QString& k : typesOffre) kinds.push_back(docdb::Value(k));
    // Trimmed here and lower-cased at its insertion below; a blank domain is written as null, not
    // as empty text.
    const std::optional<QString> domaine = siteWebTrimmedOrNull(domainePersonnalise);
    docdb::Map m;
    m.insert(SiteK::actif, actif);
    // Same normalisation as in fromJson, needed again because a slug set directly or through
    // copyWith has not passed that reader.
    m.insert(SiteK::slug, slug.trimmed().toLower());
    m.insert(SiteK::titre, records::nullable(titre));
    m.insert(SiteK::description, records::nullable(description));
    m.insert(SiteK::couleurPrincipale, couleurPrincipale);
    m.insert(SiteK::afficherPrix, afficherPrix);
    m.insert(SiteK::afficherNomHeader, afficherNomHeader);
    m.insert(SiteK::modeCommande, modeCommande);
    m.insert(SiteK::retraitMagasinActif, retraitMagasinActif);
    m.insert(SiteK::livraisonActif, livraisonActif);
    m.insert(SiteK::delaiLivraisonDefaut, records::nullable(siteWebTrimmedOrNull(delaiLivraisonDefaut)));
    m.insert(SiteK::paiementLivraisonActif, paiementLivraisonActif);
    m.insert(SiteK::commandeSansPaiementActif, commandeSansPaiementActif);
    m.insert(SiteK::djomyActif, djomyActif);
    m.insert(SiteK::composerCadeauActif, composerCadeauActif);
    m.insert(SiteK::telephone, records::nullable(telephone));
    m.insert(SiteK::logo, records::nullable(logo));
    m.insert(SiteK::logoLargeur, opt(logoLargeur));
    m.insert(SiteK::logoHauteur, opt(logoHauteur));
    m.insert(SiteK::heroImage, records::nullable(heroImage));
    m.insert(SiteK::heroTitre, records::nullable(heroTitre));
    m.insert(SiteK::heroSousTitre, records::nullable(heroSousTitre));
    m.insert(SiteK::vitrineCopy, vitrineCopy.toJson());
    m.insert(SiteK::afficherFooter, afficherFooter);
    m.insert(SiteK::footerTexte, records::nullable(siteWebTrimmedOrNull(footerTexte)));
    m.insert(SiteK::footerAfficherNom, footerAfficherNom);
    m.insert(SiteK::footerAfficherContact, footerAfficherContact);
    m.insert(SiteK::mentionsLegales, records::nullable(mentionsLegales));
    m.insert(SiteK::cgv, records::nullable(cgv));
    m.insert(SiteK::politiqueConfidentialite, records::nullable(politiqueConfidentialite));
    m.insert(SiteK::politiqueRetours, records::nullable(politiqueRetours));
    m.insert(SiteK::themeStyle, themeStyle);
    m.insert(SiteK::police, police);
    m.insert(SiteK::domainePersonnalise, domaine ? docdb::Value(domaine->toLower()) : docdb::Value());
    m.insert(SiteK::domaineStatut, records::nullable(domaineStatut));
    m.insert(SiteK::domaineVerificationToken, records::nullable(domaineVerificationToken));
    m.insert(SiteK::domaineDnsRecords, StorefrontDomainDnsRecord::toJsonList(domaineDnsRecords));
    m.insert(SiteK::smsTemplates, smsTemplates.toJson());
    m.insert(SiteK::typesOffre, docdb::Value(std::move(kinds)));
    return m;
}

// An empty optional in the changes means "leave as is", so this method cannot clear a field;
// withoutCustomDomain exists for the domain's four. Fields that Changes does not list, such as
// description or djomyActif, carry over from the copy.
SiteWebBoutique SiteWebBoutique::copyWith(const Changes& c) const {
    SiteWebBoutique s = *this;
    // Works for plain and optional fields alike, since the inner value is what gets assigned. An
    // empty list or empty text that is given does replace the old one.
    const auto take = [](auto& field, const auto& given) {
        if (given) field = *given;
    };
    take(s.actif, c.actif);
    take(s.slug, c.slug);
    take(s.titre, c.titre);
    take(s.couleurPrincipale, c.couleurPrincipale);
    take(s.retraitMagasinActif, c.retraitMagasinActif);
    take(s.livraisonActif, c.livraisonActif);
    take(s.paiementLivraisonActif, c.paiementLivraisonActif);
    take(s.commandeSansPaiementActif, c.commandeSansPaiementActif);
    take(s.composerCadeauActif, c.composerCadeauActif);
    take(s.telephone, c.telephone);
    take(s.logo, c.logo);
    take(s.themeStyle, c.themeStyle);
    take(s.domainePersonnalise, c.domainePersonnalise);
    take(s.domaineStatut, c.domaineStatut);
    take(s.domaineVerificationToken, c.domaineVerificationToken);
    take(s.domaineDnsRecords, c.domaineDnsRecords);
    take(s.typesOffre, c.typesOffre);
    return s;
}

// Clears the four domain fields together, so that no status, token or record of a removed domain
// stays behind to be taken for the next one's.
SiteWebBoutique SiteWebBoutique::withoutCustomDomain() const {
    SiteWebBoutique s = *this;
    s.domainePersonnalise.reset();
    s.domaineStatut.reset();
    s.domaineVerificationToken.reset();
    s.domaineDnsRecords.clear();
    return s;
}

bool SiteWebBoutique::domaineActif() const {
    // An absent status equals neither text, so it needs no test of its own. The comparison is
    // exact: "Verified" with a capital does not count as live.
    return domainePersonnalise && !domainePersonnalise->trimmed().isEmpty() &&
           (domaineStatut == SiteK::domaineVerified || domaineStatut == SiteK::domaineActive);
}

QString SiteWebBoutique::customDomainForSite() const {
    // domaineActif has established that the domain is present, so it can be dereferenced without
    // another test.
    return domaineActif() ? StorefrontHost::normalizeDomain(*domainePersonnalise) : QString();
}

QString SiteWebBoutique::titreAffiche() const { return titre ? titre->trimmed() : QString(); }

QString SiteWebBoutique::nomAffiche(const QString& nom) const {
    const QString t = titreAffiche();
    return t.isEmpty() ? nom.trimmed() : t;
}

QString SiteWebBoutique::slugParDefaut(const QString& nom) const {
    // A stored slug wins and is only trimmed and lower-cased; slugify is applied just to the title
    // or the name.
    if (!slug.trimmed().isEmpty()) return slug.trimmed().toLower();
    const QString t = titreAffiche();
    return slugify(t.isEmpty() ? nom : t);
}

// The order of the tests matters. Online payment that is ready gives false whatever the delivery
// settings. Otherwise, with deliveries tracked and delivery on, the answer is the opposite of
// payment on delivery: that switch on gives false, off gives true. With no tracked delivery the
// answer is true, as no other way to pay was found.
bool SiteWebBoutique::commandeSansPaiementParDefaut(bool paiementEnLignePret, bool suiviLivraisons) const {
    if (paiementEnLignePret) return false;
    if (suiviLivraisons && livraisonActif) return !paiementLivraisonActif;
    return true;
}

SiteWebLegal SiteWebBoutique::legal() const { return SiteWebLegal{mentionsLegales, cgv, politiqueConfidentialite, politiqueRetours}; }

// Traced: " Épicerie -- d'Été 24 " is lower-cased and trimmed, its accents are folded, the run of
// spaces and hyphens becomes one hyphen and the apostrophe is dropped, giving "epicerie-dete-24".
// Text with no Latin letter or digit gives the empty text, which callers must expect.
QString SiteWebBoutique::slugify(const QString& text) {
    // Lists lower-case letters only, so the text has to be lower-cased before it is folded.
    // Accented letters not listed here are dropped from the slug.
    static const QList<std::pair<QString, QChar>> folds = {
        {QStringLiteral("àáâãäå"), QLatin1Char('a')}, {QStringLiteral("èéêë"), QLatin1Char('e')},
        {QStringLiteral("ìíîï"), QLatin1Char('i')},   {QStringLiteral("òóôõö"), QLatin1Char('o')},
        {QStringLiteral("ùúûü"), QLatin1Char('u')},   {QStringLiteral("ç"), QLatin1Char('c')},
        {QStringLiteral("ñ"), QLatin1Char('n')}};
    QString out;
    bool pendingSpace = false;
    for (QChar c : text.toLower().trimmed()) {
        for (const auto& [from, to] : folds)
            if (from.contains(c)) c = to;
        if (c.isSpace() || c == QLatin1Char('-')) {
            // A separator is only remembered here. The hyphen is written when a kept character
            // follows, so none can end the slug, and a run yields a single one.
            pendingSpace = true;
            continue;
        }
        // A dropped character leaves the pending separator alone: "a & b" gives "a-b", whereas
        // "a&b" gives "ab".
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))) continue;
        // With nothing written yet the separator is forgotten, so "- abc" starts at "a".
        if (pendingSpace && !out.isEmpty()) out += QLatin1Char('-');
        pendingSpace = false;
        out += c;
    }
    return out;
}

docdb::Map SiteWebBoutique::mergeJsonMaps(const docdb::Map& base, const docdb::Map& overlay) {
    return SiteWebPersist::mergeMaps(base, overlay);
}
