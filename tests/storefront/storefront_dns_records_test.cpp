// The records proposed for a custom domain, and a stored list moved from one zone mode to the other.
#include "session/storefront_dns_records.h"

#include <gtest/gtest.h>

using Mode = StorefrontDnsZoneMode;
using Rec = StorefrontDomainDnsRecord;
using Recs = std::vector<StorefrontDomainDnsRecord>;

namespace {

// The expected records below spell these values out: cnameTarget is the CNAME's value, ipv4Address
// the A's and siteTxtValue the second TXT's. Changing one here means changing the literals in both
// tests.
StorefrontHostingConfig dnsRecordsHosting() {
    StorefrontHostingConfig h;
    h.cnameTarget = "sites.hosting.test";
    h.ipv4Address = "203.0.113.7";
    h.siteTxtValue = "hosting-site=dorvik-shops";
    h.hostingSuffix = "hosting.test";
    return h;
}

void PrintTo(const Rec& r, std::ostream* os) { *os << r.type.toStdString() << ' ' << r.host.toStdString() << ' ' << r.value.toStdString(); }

}  // namespace

TEST(StorefrontDnsRecords, ThreeRecordsForAnApexOrADelegatedSubdomainTwoForASubdomainInItsParentZone) {
    const StorefrontHostingConfig h = dnsRecordsHosting();
    // The verification record sits on its own label, "_dorvik-verify." before the bare domain, so
    // it never shares a host with the CNAME or A records.
    const Rec apexVerify{"TXT", "_dorvik-verify.maboutique.test", "dorvik-verify=Tok123"};
    EXPECT_EQ(StorefrontDnsRecords::defaultDnsRecords(" WWW.MaBoutique.test. ", "Tok123", h, Mode::delegated),
              (Recs{apexVerify, {"CNAME", "www.maboutique.test", "sites.hosting.test"}, {"A", "maboutique.test", "203.0.113.7"}}))
        << "an apex domain ignores the mode; the token unchanged";
    const Rec subVerify{"TXT", "_dorvik-verify.shop.maboutique.test", "dorvik-verify=t"};
    // DNS allows no CNAME at the top of a zone, and a delegated subdomain is the top of its own
    // zone, hence an A and the site TXT.
    EXPECT_EQ(StorefrontDnsRecords::defaultDnsRecords("shop.maboutique.test", "t", h, Mode::delegated),
              (Recs{subVerify, {"A", "shop.maboutique.test", "203.0.113.7"}, {"TXT", "shop.maboutique.test", "hosting-site=dorvik-shops"}}));
    // Leaving the mode out gives the form for a record kept in the parent zone.
    EXPECT_EQ(StorefrontDnsRecords::defaultDnsRecords("shop.maboutique.test", "t", h),
              (Recs{subVerify, {"CNAME", "shop.maboutique.test", "sites.hosting.test"}}));
}

TEST(StorefrontDnsRecords, AStoredListTakesTheOtherZoneModesForm) {
    const StorefrontHostingConfig h = dnsRecordsHosting();
    const QString d = "shop.maboutique.test";
    const Rec verify{"TXT", "_dorvik-verify.shop.maboutique.test", "dorvik-verify=t"};
    const Rec cname{"CNAME", d, "sites.hosting.test"};
    const Rec a{"A", d, "203.0.113.7"};
    const Rec site{"TXT", d, "hosting-site=dorvik-shops"};
    struct Case {
        const char* what;
        Recs records;
        Mode mode;
        Recs expected;
    };
    const Case cases[] = {
        {"parent form to delegated: the CNAME replaced in place, no site TXT added", {verify, cname}, Mode::delegated, {verify, {"A", d, "203.0.113.7"}}},
        {"delegated form to parent: the site TXT dropped, the A replaced", {verify, a, site}, Mode::parent, {verify, cname}},
        {"the verification record alone, to parent", {verify}, Mode::parent, {verify, cname}},
        {"the verification record alone, to delegated", {verify}, Mode::delegated, {verify, a, site}},
        {"an A to another address is the owner's: kept, nothing added", {verify, {"A", d, "198.51.100.1"}}, Mode::parent, {verify, {"A", d, "198.51.100.1"}}},
        {"types and hosts compared loosely, the host text kept", {{"cname", "Shop.MaBoutique.test.", "x.HOSTING.test"}}, Mode::delegated,
         {{"A", "Shop.MaBoutique.test.", "203.0.113.7"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(StorefrontDnsRecords::normalizeDnsRecords(d, c.records, c.mode, h), c.expected) << c.what;

    // An apex domain's list, or an empty one, is left as it stands in either mode.
    const Recs apex{{"TXT", "maboutique.test", "hosting-site=x"}, {"A", "maboutique.test", "203.0.113.7"}};
    // Parent mode would turn a subdomain's A with this address into a CNAME; at an apex the same A
    // has to survive.
    for (Mode m : {Mode::parent, Mode::delegated}) {
        EXPECT_EQ(StorefrontDnsRecords::normalizeDnsRecords("maboutique.test", apex, m, h), apex);
        EXPECT_TRUE(StorefrontDnsRecords::normalizeDnsRecords(d, {}, m, h).empty());
    }
}
