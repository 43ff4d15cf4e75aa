/*
 * Proposes the DNS records that prove a domain's ownership and point it at the hosting service,
 * and converts a stored list when a subdomain's zone mode changes. Both entry points normalise the
 * domain first, and the helpers compare each record's host with that form. The conversion swaps
 * the hosting service's own A and CNAME records for one another and keeps records pointing
 * elsewhere.
 */
#include "session/storefront_dns_records.h"

namespace StorefrontDnsRecords {

namespace {
using DnsRecordList = std::vector<StorefrontDomainDnsRecord>;
const QString kDnsTypeTxt = QStringLiteral("TXT");
const QString kDnsTypeA = QStringLiteral("A");
const QString kDnsTypeCname = QStringLiteral("CNAME");
const QString kHostingSiteMarker = QStringLiteral("hosting-site=");

// Only the record's host is normalised here, so d must already be.
bool dnsRecordOn(const StorefrontDomainDnsRecord& r, const QString& d) { return StorefrontHost::normalizeDomain(r.host) == d; }
bool dnsRecordIs(const StorefrontDomainDnsRecord& r, const QString& type) { return r.type.toUpper() == type; }
bool dnsRecordPoints(const StorefrontDomainDnsRecord& r) { return dnsRecordIs(r, kDnsTypeA) || dnsRecordIs(r, kDnsTypeCname); }

// DNS allows no other data beside a CNAME on the same name, so the hosting TXT on d is dropped. A
// list with that TXT and an A to the hosting address comes out with a single CNAME on d.
DnsRecordList normalizeParentZoneRecords(const QString& d, const DnsRecordList& records, const StorefrontHostingConfig& hosting) {
    DnsRecordList out;
    bool replaced = false;
    for (const StorefrontDomainDnsRecord& r : records) {
        if (dnsRecordIs(r, kDnsTypeTxt) && dnsRecordOn(r, d) && r.value.contains(kHostingSiteMarker)) continue;
        // The address must match exactly. An A on d to another address is kept, and further down
        // it counts as pointing, so no CNAME is added beside it.
        if (dnsRecordIs(r, kDnsTypeA) && dnsRecordOn(r, d) && r.value == hosting.ipv4Address) {
            out.push_back({kDnsTypeCname, r.host, hosting.cnameTarget});
            replaced = true;
            continue;
        }
        out.push_back(r);
    }
    if (replaced) return out;
    for (const StorefrontDomainDnsRecord& r : out)
        if (dnsRecordPoints(r) && dnsRecordOn(r, d)) return out;
    out.push_back({kDnsTypeCname, d, hosting.cnameTarget});
    return out;
}

// A delegated subdomain is the top of its own zone, where SOA and NS records already stand, so a
// CNAME cannot be used there and an A takes its place.
DnsRecordList normalizeDelegatedZoneRecords(const QString& d, const DnsRecordList& records, const StorefrontHostingConfig& hosting) {
    DnsRecordList out;
    bool replaced = false;
    const QString suffix = hosting.hostingSuffix.toLower();
    for (const StorefrontDomainDnsRecord& r : records) {
        // An empty suffix recognises nothing, rather than every CNAME.
        if (dnsRecordIs(r, kDnsTypeCname) && dnsRecordOn(r, d) && !suffix.isEmpty() && r.value.toLower().contains(suffix)) {
            out.push_back({kDnsTypeA, r.host, hosting.ipv4Address});
            replaced = true;
            continue;
        }
        out.push_back(r);
    }
    if (replaced) return out;
    bool pointed = false;
    for (const StorefrontDomainDnsRecord& r : out) pointed = pointed || (dnsRecordPoints(r) && dnsRecordOn(r, d));
    if (pointed) return out;
    out.push_back({kDnsTypeA, d, hosting.ipv4Address});
    // The TXT is added only if no hosting-site TXT is on d already, whatever its value.
    for (const StorefrontDomainDnsRecord& r : out)
        if (dnsRecordIs(r, kDnsTypeTxt) && dnsRecordOn(r, d) && r.value.contains(kHostingSiteMarker)) return out;
    out.push_back({kDnsTypeTxt, d, hosting.siteTxtValue});
    return out;
}
}  // namespace

DnsRecordList defaultDnsRecords(const QString& domain, const QString& token, const StorefrontHostingConfig& hosting, StorefrontDnsZoneMode zoneMode) {
    const QString d = StorefrontHost::normalizeDomain(domain);
    // The token has a name of its own below d, so it can stand beside a CNAME on d.
    DnsRecordList out{{kDnsTypeTxt, QStringLiteral("_dorvik-verify.") + d, QStringLiteral("dorvik-verify=") + token}};
    // The zone mode is not consulted for an apex domain: its bare name needs an A in either case,
    // and only www can be a CNAME.
    if (StorefrontHost::isApexDomain(d)) {
        out.push_back({kDnsTypeCname, QStringLiteral("www.") + d, hosting.cnameTarget});
        out.push_back({kDnsTypeA, d, hosting.ipv4Address});
    } else if (zoneMode == StorefrontDnsZoneMode::delegated) {
        out.push_back({kDnsTypeA, d, hosting.ipv4Address});
        out.push_back({kDnsTypeTxt, d, hosting.siteTxtValue});
    } else {
        out.push_back({kDnsTypeCname, d, hosting.cnameTarget});
    }
    return out;
}

DnsRecordList normalizeDnsRecords(const QString& domain, const DnsRecordList& records, StorefrontDnsZoneMode zoneMode,
                                  const StorefrontHostingConfig& hosting) {
    const QString d = StorefrontHost::normalizeDomain(domain);
    // A name that is no subdomain has only one form, so its list is returned as it came.
    if (!StorefrontHost::isSubdomain(d) || records.empty()) return records;
    return zoneMode == StorefrontDnsZoneMode::parent ? normalizeParentZoneRecords(d, records, hosting)
                                                     : normalizeDelegatedZoneRecords(d, records, hosting);
}

}  // namespace StorefrontDnsRecords
