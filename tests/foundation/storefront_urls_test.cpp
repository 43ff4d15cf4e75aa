/*
 * Checks the public addresses built for a shop's pages and the changes made to their query
 * strings. An address starts from the shop's own domain when one is given, and otherwise from the
 * common host followed by the slug. Each case compares the full text, so the order of parameters
 * matters too.
 */
#include "foundation/storefront_host.h"
#include "foundation/storefront_urls.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace SS = StorefrontService;

namespace {
const QString kHost = QStringLiteral("shops.dorvik.test");
}

TEST(StorefrontUrls, EveryPageFollowsTheDomainOrTheSlug) {
    struct Case {
        QString got, want;
    };
    // Slugs and the tokens of tracking and delivery links are lower-cased, but a product id is
    // only trimmed: " Prod42 " stays "Prod42". A blank domain counts as none.
    const Case cases[] = {
        {SS::publicStorefrontUrl(kHost, "  Ma-Boutique "), "https://shops.dorvik.test/b/ma-boutique"},
        {SS::publicStorefrontUrl(kHost, "ma-boutique", " HTTPS://www.Shop.test/ "), "https://shop.test"},
        {SS::publicProductUrl(kHost, "ma-boutique", " Prod42 ", "  "), "https://shops.dorvik.test/b/ma-boutique/p/Prod42"},
        {SS::publicProductUrl(kHost, "ma-boutique", "Prod42", "shop.test"), "https://shop.test/p/Prod42"},
        {SS::publicTrackingUrl(kHost, "ma-boutique", "AbC123", ""), "https://shops.dorvik.test/b/ma-boutique/suivi/abc123"},
        {SS::publicLivraisonCourseUrl(kHost, "ma-boutique", "TOK", "shop.test."), "https://shop.test/livraison/course/tok"},
        {SS::publicLivraisonAcceptUrl(kHost, "ma-boutique", "TOK"), "https://shops.dorvik.test/b/ma-boutique/livraison/accepter/tok"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(SS::publicProductUrl(" ", "ma-boutique", "P1"), "") << "no host, no address";
    // With its own domain the shop does not need the common host, so a blank one does no harm.
    EXPECT_EQ(SS::publicProductUrl(" ", "ma-boutique", "P1", "shop.test"), "https://shop.test/p/P1");
}

TEST(StorefrontUrls, QueryParametersAreDroppedOrTagged) {
    // The user name and fragment go along with the query, but the port stays.
    EXPECT_EQ(SS::urlWithoutQueryParams(" https://user@shop.test:8443/b/x?a=1#top "), "https://shop.test:8443/b/x");
    EXPECT_EQ(SS::urlWithoutQueryParams(" b/x?a=1 "), " b/x?a=1 ") << "a relative text comes back as given";
    // An existing utm_source is overwritten where it stands, other parameters are kept, and new
    // tags go at the end. Without a content argument, "parrainage" is used.
    EXPECT_EQ(SS::appendUtmParams("https://shop.test/b/x?utm_source=fb&k=v", "ami12"),
              "https://shop.test/b/x?utm_source=referral&k=v&utm_medium=social&utm_campaign=ami12&utm_content=parrainage");
    EXPECT_EQ(SS::appendUtmParams("https://shop.test/b/x?utm_content=old", "ami12", " "),
              "https://shop.test/b/x?utm_content=old&utm_source=referral&utm_medium=social&utm_campaign=ami12")
        << "a blank content leaves the address's own";
    EXPECT_EQ(SS::appendUtmParams("https://shop.test/b/x", "ami12", "bio"),
              "https://shop.test/b/x?utm_source=referral&utm_medium=social&utm_campaign=ami12&utm_content=bio");
    // The bracket of the IPv6 host is never closed, so the address cannot be parsed and is refused
    // with an exception.
    EXPECT_THROW(SS::appendUtmParams("http://[::1", "x"), std::invalid_argument);
}

TEST(StorefrontHost, NormalisesWhatWasTyped) {
    EXPECT_EQ(StorefrontHost::normalizeDomain("HTTPS://www.Shop.test:8443/path?x"), "shop.test");
    // The closing dot is followed by a space, so trimming has to come before the dot is removed.
    EXPECT_EQ(StorefrontHost::normalizeDomain("  maboutique.test. "), "maboutique.test");
    EXPECT_EQ(StorefrontHost::normalizeDomain("   "), "");
}
