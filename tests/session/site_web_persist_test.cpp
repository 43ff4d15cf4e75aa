/*
 * Runs the patch merge for shops and enterprises against an in-test store. A merge reads the
 * stored site_web map, or takes the fallback when there is no document to read, lays the patch
 * over it and gives back the full map to write. Known keys pass through the record, which
 * normalises and checks them, while unknown ones are carried along. Each test therefore stores a
 * document first and then inspects the returned map.
 */
#include "session/boutique.h"
#include "session/entreprise.h"
#include "session/site_web_boutique_keys.h"
#include "session/site_web_persist.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;
namespace PersistSiteK = SiteWebBoutiqueKeys;

namespace {

class SiteWebPersistTest : public ::testing::Test {
protected:
    void put(const QString& path, const Map& data) { await(world.db().doc(path).set(data)); }
    Map merge(const QString& id, const Map& fallback, const Map& patch) {
        return await(SiteWebPersist::mergeBoutiquePatch(world.db(), world.guard(), id, std::nullopt, fallback, patch));
    }
    // The site settings sit inside the shop document under site_web, beside fields the merge
    // result must not contain.
    static Map shop(const Map& site) { return Map{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}, {"site_web", site}}; }

    TestWorld world;
};

}  // namespace

TEST_F(SiteWebPersistTest, APatchKeepsWhatTheStoredMapHoldsAndTheRecordDoesNotKnow) {
    // Stored with unknown entries at three depths: in the settings, inside a banner and among the
    // SMS templates. A merge that rebuilt any of these maps from the record alone would drop them.
    put("boutiques/B1", shop(Map{{PersistSiteK::actif, true},
                                 {PersistSiteK::slug, " Ma-Boutique "},
                                 {PersistSiteK::domainePersonnalise, "shop.test"},
                                 {"cle_inconnue", "gardee"},
                                 {PersistSiteK::vitrineCopy, Map{{PersistSiteK::VitrineCopy::banniere1, Map{{PersistSiteK::StoryBanner::titre, "Fêtes"}, {"extra", 1}}}}},
                                 {PersistSiteK::smsTemplates, Map{{"autre_modele", "x"}}}}));
    // A marker key: finding "from" in a result shows that the fallback was used instead of the
    // stored map.
    const Map fallback{{"from", "fallback"}};
    const Map off = merge("B1", fallback, Map{{PersistSiteK::actif, false}});
    EXPECT_FALSE(off.value(PersistSiteK::actif).toBool());
    EXPECT_EQ(off.value(PersistSiteK::slug).toString(), "ma-boutique");
    EXPECT_EQ(off.value(PersistSiteK::domainePersonnalise).toString(), "shop.test");
    EXPECT_EQ(off.value("cle_inconnue").toString(), "gardee");
    EXPECT_FALSE(off.contains("from"));
    // The result holds all known keys, including those neither stored nor patched, so it can be
    // written as a whole.
    for (const QString& key : PersistSiteK::all) EXPECT_TRUE(off.contains(key)) << key.toStdString();
    EXPECT_EQ(off.value(PersistSiteK::smsTemplates).toMap().value("autre_modele").toString(), "x");

    // The patch names one entry of the nested copy map; the banner beside it must survive, so
    // nested maps are merged and not replaced.
    const Map copy = merge("B1", fallback, Map{{PersistSiteK::vitrineCopy, Map{{PersistSiteK::VitrineCopy::ctaPrimaire, "Commander"}}}})
                         .value(PersistSiteK::vitrineCopy)
                         .toMap();
    EXPECT_EQ(copy.value(PersistSiteK::VitrineCopy::ctaPrimaire).toString(), "Commander");
    const Map banner = copy.value(PersistSiteK::VitrineCopy::banniere1).toMap();
    EXPECT_EQ(banner.value(PersistSiteK::StoryBanner::titre).toString(), "Fêtes");
    EXPECT_EQ(banner.value("extra"), Value(1));
}

TEST_F(SiteWebPersistTest, WhatTheComposeIsLaidOver) {
    put("boutiques/B2", Map{{"nom", "Sans site"}, {"entreprise", Map{{"id", "E1"}}}});
    const Map fallback{{"from", "fallback"}, {PersistSiteK::slug, "repli"}};
    struct Case {
        const char* name;
        QString id;
        bool fromFallback;
    };
    // A document that exists without site_web counts as empty settings and not as absent. B2 thus
    // gives the default slug "", while the other two cases give "repli" from the fallback.
    for (const Case& c : {Case{"no shop id: no read", "", true}, Case{"no document", "B404", true},
                          Case{"a document without settings", "B2", false}}) {
        const Map out = merge(c.id, fallback, Map{{PersistSiteK::titre, "T"}});
        EXPECT_EQ(out.contains("from"), c.fromFallback) << c.name;
        EXPECT_EQ(out.value(PersistSiteK::slug).toString(), c.fromFallback ? "repli" : "") << c.name;
        EXPECT_EQ(out.value(PersistSiteK::titre).toString(), "T") << c.name;
    }
    EXPECT_EQ(await(SiteWebPersist::fetchBoutiqueRaw(world.db(), world.guard(), "B2", fallback)), Map{});
    // A stored value of the wrong kind the patch does not mend reaches the caller.
    put("boutiques/B3", shop(Map{{PersistSiteK::titre, 5}}));
    // The patch is applied before the record is read: with titre 5 stored, a patch on actif still
    // leaves the 5 to be refused, but a patch on titre replaces it in time.
    EXPECT_THROW(merge("B3", fallback, Map{{PersistSiteK::actif, true}}), records::RecordError);
    EXPECT_EQ(merge("B3", fallback, Map{{PersistSiteK::titre, "Réparé"}}).value(PersistSiteK::titre).toString(), "Réparé");
}

TEST_F(SiteWebPersistTest, AnEnterprisePatchIsLaidOverItsStoredSettings) {
    put("entreprises/E1", Map{{"nom", "Sow"}, {"site_web", Map{{"cgv", "<p>CGV</p>"}, {"cle_inconnue", true}}}});
    // The text "oui" is read as true, so the merged map holds a boolean.
    const Map out = await(SiteWebPersist::mergeEntreprisePatch(world.db(), world.guard(), "E1", Map{}, Map{{"actif", "oui"}}));
    EXPECT_TRUE(out.value("actif").toBool());
    EXPECT_EQ(out.value("cgv").toString(), "<p>CGV</p>");
    EXPECT_TRUE(out.value("cle_inconnue").toBool());
}
