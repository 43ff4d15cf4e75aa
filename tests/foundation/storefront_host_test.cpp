// What a typed custom domain becomes, and the host labels the DNS provider's form asks for.
#include "foundation/storefront_host.h"

#include <gtest/gtest.h>

using namespace StorefrontHost;
using Mode = StorefrontDnsZoneMode;

TEST(StorefrontHost, TypedTextTakesTheCanonicalForm) {
    EXPECT_EQ(normalizeDomain("HTTPS://www.Shop.test:8443/path?x"), "shop.test");
    EXPECT_EQ(normalizeDomain("  maboutique.test.  "), "maboutique.test");
    EXPECT_EQ(normalizeDomain("   "), "");
    EXPECT_EQ(normalizeDomain("http://www.www.a.test"), "www.a.test") << "one www. only";
}

TEST(StorefrontHost, ApexSubdomainValidityAndParentZone) {
    // zone and label are what parentZone and parentZoneHostLabel should return, with nullopt for
    // no answer. An apex has neither, while a single label such as "localhost" has no zone but is
    // its own label.
    struct Case {
        const char* name;
        bool apex, valid;
        std::optional<QString> zone, label;
    };
    // Being an apex depends only on having two labels, apart from validity: "shop_1.test" is an
    // apex and still invalid. For deeper names the zone is all that follows the first label, so
    // "a.b.c.d.test" splits into "a" and "b.c.d.test".
    const Case cases[] = {
        {"shop.test", true, true, std::nullopt, std::nullopt},
        {"shop.maboutique.test", false, true, QString("maboutique.test"), QString("shop")},
        {"a.b.c.d.test", false, true, QString("b.c.d.test"), QString("a")},
        {"localhost", false, false, std::nullopt, QString("localhost")},
        {"shop_1.test", true, false, std::nullopt, std::nullopt},
        {"-bad.test", true, false, std::nullopt, std::nullopt},
        {"shop.t1", true, false, std::nullopt, std::nullopt},
        {"xn--p1ai", false, false, std::nullopt, QString("xn--p1ai")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isApexDomain(c.name), c.apex) << c.name;
        // The two answers are exact opposites, so even "localhost" counts as a subdomain.
        EXPECT_EQ(isSubdomain(c.name), !c.apex) << c.name;
        EXPECT_EQ(isValidDomain(c.name), c.valid) << c.name;
        EXPECT_EQ(parentZone(c.name), c.zone) << c.name;
        EXPECT_EQ(parentZoneHostLabel(c.name), c.label) << c.name;
    }
    EXPECT_FALSE(isValidDomain(""));
}

TEST(StorefrontHost, HostLabelsAndAliasesInEachZoneMode) {
    struct Case {
        const char* host;
        const char* domain;
        Mode mode;
        QStringList aliases;  // the label first
    };
    // The label is the host with the zone's name taken off. In parent mode "shop.maboutique.test"
    // lies in "maboutique.test" and gives "shop"; delegated, it is the zone itself and gives "@"
    // with the other spellings of a zone's root. A host outside the zone, like "other.net", is
    // returned whole and has no other alias.
    const Case cases[] = {
        {"maboutique.test", "maboutique.test", Mode::parent, {"@", "", "(vide)", "root"}},
        {"maboutique.test", "maboutique.test", Mode::delegated, {"@", "", "(vide)", "root"}},
        {"www.maboutique.test", "maboutique.test", Mode::parent, {"www", "www.maboutique.test"}},
        {"_dorvik-verify.maboutique.test", "maboutique.test", Mode::parent, {"_dorvik-verify", "_dorvik-verify.maboutique.test"}},
        {"other.net", "maboutique.test", Mode::parent, {"other.net"}},
        {"shop.maboutique.test", "shop.maboutique.test", Mode::parent, {"shop", "shop.maboutique.test"}},
        {" _dorvik-verify.shop.maboutique.test ", "shop.maboutique.test", Mode::parent,
         {"_dorvik-verify.shop", "_dorvik-verify.shop.maboutique.test"}},
        {"shop.maboutique.test", "shop.maboutique.test", Mode::delegated, {"@", "", "(vide)", "root"}},
        {"_dorvik-verify.shop.maboutique.test", "shop.maboutique.test", Mode::delegated,
         {"_dorvik-verify", "_dorvik-verify.shop.maboutique.test"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(registrarHostLabel(c.host, c.domain, c.mode), c.aliases.first()) << c.host << " in " << c.domain;
        EXPECT_EQ(registrarHostAliases(c.host, c.domain, c.mode), c.aliases) << c.host << " in " << c.domain;
    }
    EXPECT_EQ(dnsZoneName("shop.maboutique.test", Mode::parent), "maboutique.test");
    EXPECT_EQ(dnsZoneName("shop.maboutique.test", Mode::delegated), "shop.maboutique.test");
    // An apex has no parent zone to fall back on, so both modes name the domain itself.
    EXPECT_EQ(dnsZoneName("maboutique.test", Mode::parent), "maboutique.test");
    EXPECT_EQ(dnsZoneName("maboutique.test", Mode::delegated), "maboutique.test");
}
