/*
 * Checks how an enterprise's site settings are read from a map, written back out and patched.
 * fromJson brings the values into their normal form, so the tests look at fields after a read and
 * at whole maps after toJson. The last test also runs the compose step, which lays a patch over a
 * stored map and must keep what the patch does not name.
 */
#include "session/entreprise.h"
#include "session/site_web_entreprise.h"
#include "session/site_web_entreprise_keys.h"
#include "session/site_web_persist.h"

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;
namespace EntSiteK = SiteWebEntrepriseKeys;

TEST(SiteWebEntrepriseTest, AnEnterpriseWithoutSettingsIsUnpublishedWithItsFooterShown) {
    const Entreprise e = Entreprise::fromJson("E1", Map{{"nom", "Épicerie du Marché"}});
    EXPECT_FALSE(e.siteWeb.actif);
    EXPECT_EQ(e.siteWeb.slug, "");
    EXPECT_EQ(e.siteWeb.couleurPrincipale, "#006633");
    EXPECT_TRUE(e.siteWeb.afficherFooter && e.siteWeb.footerAfficherNom && e.siteWeb.footerAfficherContact);
    // The default slug comes from the name with accents dropped, letters lowered and spaces turned
    // into hyphens, while the slug field itself stays empty.
    EXPECT_EQ(e.siteWeb.slugParDefaut(e.nom), "epicerie-du-marche");
    // A full key list is written even for an enterprise without settings, so a field missing from
    // either side fails here.
    EXPECT_EQ(e.siteWeb.toJson().keys(), EntSiteK::all);
}

TEST(SiteWebEntrepriseTest, EveryTextTakesTheTextFormAndDomainChangesTouchOnlyTheDomain) {
    // The number 12 is read as the text "12", and " Epicerie " loses its blanks and its capital.
    const SiteWebEntreprise s = SiteWebEntreprise::fromJson(Map{{EntSiteK::titre, 12},
                                                                {EntSiteK::slug, " Epicerie "},
                                                                {EntSiteK::domainePersonnalise, "shop.test"},
                                                                {EntSiteK::domaineStatut, "verified"},
                                                                {EntSiteK::domaineDnsRecords, Array{Value(Map{{"host", "www"}})}}});
    EXPECT_EQ(s.titre, "12");
    EXPECT_EQ(s.slug, "epicerie");
    EXPECT_TRUE(s.domaineActif());
    // An empty list counts as a given value here, unlike a member left out, so it replaces the
    // stored records.
    const SiteWebEntreprise changed = s.copyWith({.domaineDnsRecords = std::vector<StorefrontDomainDnsRecord>{}});
    Map expected = s.toJson();
    expected.insert(EntSiteK::domaineDnsRecords, Array{});
    EXPECT_EQ(changed.toJson(), expected);
    EXPECT_FALSE(s.withoutCustomDomain().toJson().value(EntSiteK::domainePersonnalise).isString());
}

// A legal text without visible text is written null, so emptying it clears the stored one; a
// patch without the key keeps it.
TEST(SiteWebEntrepriseTest, AnEmptiedLegalTextIsStoredNull) {
    const Map written = SiteWebEntreprise::fromJson(Map{{EntSiteK::cgv, "<p></p><p> </p>"}, {EntSiteK::politiqueConfidentialite, " <p>Privé</p> "}}).toJson();
    EXPECT_TRUE(written.contains(EntSiteK::cgv));
    EXPECT_TRUE(written.value(EntSiteK::cgv).isNull());
    EXPECT_EQ(written.value(EntSiteK::politiqueConfidentialite).toString(), "<p>Privé</p>");

    // The unknown key must come through the merge, as settings the record does not model would
    // otherwise be lost on each save.
    const Map stored{{EntSiteK::cgv, "<p>Conditions</p>"}, {EntSiteK::mentionsLegales, "<p>Mentions</p>"}, {"cle_inconnue", 1}};
    const Map saved = SiteWebPersist::composeEntrepriseWrite(Map{{EntSiteK::cgv, "<p><br></p>"}}, stored);
    EXPECT_TRUE(saved.value(EntSiteK::cgv).isNull());
    EXPECT_EQ(saved.value(EntSiteK::mentionsLegales).toString(), "<p>Mentions</p>");
    EXPECT_EQ(saved.value("cle_inconnue"), Value(1));
}
