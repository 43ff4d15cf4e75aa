// Whose a custom domain's mapping leaves it to.
#include "session/storefront_domain_claim.h"

#include "docdb/json.h"

#include <gtest/gtest.h>

using docdb::Map;
using Kind = StorefrontDomainOwner::Kind;

// The answer turns on the id stored in the mapping and on the kind of owner asking: an id of the
// other kind blocks the claim just as another owner's id does.
TEST(StorefrontDomainClaim, AMappingLeavesTheDomainToItsOwnOwnerOnly) {
    struct Case {
        const char* what;
        bool exists;
        Map mapping;
        StorefrontDomainOwner owner;
        bool free;
    };
    // Ids are compared as text, so a stored number 12 belongs to the shop "12". A mapping that
    // exists but names no owner, whether empty or holding only "actif", does not block an
    // enterprise.
    const Case cases[] = {
        {"no mapping", false, {}, {Kind::boutique, "b1"}, true},
        {"a mapping without data", true, {}, {Kind::entreprise, "E1"}, true},
        {"the shop's own", true, Map{{"boutique_id", "b1"}}, {Kind::boutique, "b1"}, true},
        {"a number id in text form", true, Map{{"boutique_id", 12}}, {Kind::boutique, "12"}, true},
        {"another shop's", true, Map{{"boutique_id", "b2"}}, {Kind::boutique, "b1"}, false},
        {"an enterprise's, for a shop", true, Map{{"entreprise_id", "E1"}}, {Kind::boutique, "b1"}, false},
        {"the enterprise's own", true, Map{{"entreprise_id", "E1"}}, {Kind::entreprise, "E1"}, true},
        {"another enterprise's", true, Map{{"entreprise_id", "E2"}}, {Kind::entreprise, "E1"}, false},
        {"a shop's, for an enterprise", true, Map{{"boutique_id", "b1"}}, {Kind::entreprise, "E1"}, false},
        {"neither id, for an enterprise", true, Map{{"actif", true}}, {Kind::entreprise, "E1"}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(StorefrontDomainClaim::mappingFreeFor(c.exists, c.mapping, c.owner), c.free) << c.what;
}

TEST(StorefrontDomainClaim, ASiteIsOnForTheUsualWaysOfSayingYes) {
    // Text is trimmed and compared without regard to case, so " Oui " passes; among numbers 1
    // passes and 2 does not.
    for (const docdb::Value& on : {docdb::Value(true), docdb::Value(1), docdb::Value(" Oui "), docdb::Value("TRUE"), docdb::Value("1"), docdb::Value("yes")})
        EXPECT_TRUE(StorefrontDomainClaim::siteWebActif(on)) << docdb::json::write(on).toStdString();
    // A missing value and a map count as off, so a site without the setting is not taken for a
    // published one.
    for (const docdb::Value& off : {docdb::Value(false), docdb::Value(0), docdb::Value(2), docdb::Value("non"), docdb::Value(), docdb::Value(Map{})})
        EXPECT_FALSE(StorefrontDomainClaim::siteWebActif(off)) << docdb::json::write(off).toStdString();
    // The length is fixed at 24 characters, and two draws in a row have to differ, which a
    // constant or a value derived from fixed input would fail.
    const QString a = StorefrontDomainClaim::generateVerificationToken();
    EXPECT_EQ(a.size(), 24);
    EXPECT_NE(a, StorefrontDomainClaim::generateVerificationToken());
}
