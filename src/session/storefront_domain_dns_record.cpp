/*
 * Converts DNS records to and from the stored maps, singly or as lists. Each value is read through
 * its text form, and a list entry that is no map or has an empty host is skipped instead of
 * failing the whole read.
 */
#include "session/storefront_domain_dns_record.h"

#include "foundation/record_fields.h"
#include "session/site_web_boutique_keys.h"

namespace DnsK = SiteWebBoutiqueKeys::DnsRecord;

docdb::Map StorefrontDomainDnsRecord::toJson() const { return docdb::Map{{DnsK::type, type}, {DnsK::host, host}, {DnsK::value, value}}; }

StorefrontDomainDnsRecord StorefrontDomainDnsRecord::fromJson(const docdb::Map& m) {
    const auto text = [&m](const QString& k, const QString& fallback) { return records::textForm(m.value(k)).value_or(fallback); };
    return {text(DnsK::type, QStringLiteral("CNAME")), text(DnsK::host, QString()), text(DnsK::value, QString())};
}

std::vector<StorefrontDomainDnsRecord> StorefrontDomainDnsRecord::parseList(const docdb::Value& raw) {
    std::vector<StorefrontDomainDnsRecord> out;
    if (!raw.isArray()) return out;
    for (const docdb::Value& e : raw.toArray()) {
        if (!e.isMap()) continue;
        const docdb::Map m = e.toMap();
        const auto text = [&m](const QString& k) { return records::textForm(m.value(k)).value_or(QString()); };
        // Unlike fromJson, no "CNAME" fallback applies here: a list entry holding only the host
        // "www" keeps an empty type, while fromJson would give the same map the type "CNAME".
        StorefrontDomainDnsRecord r{text(DnsK::type), text(DnsK::host), text(DnsK::value)};
        if (!r.host.isEmpty()) out.push_back(std::move(r));
    }
    return out;
}

docdb::Array StorefrontDomainDnsRecord::toJsonList(const std::vector<StorefrontDomainDnsRecord>& records) {
    docdb::Array out;
    for (const StorefrontDomainDnsRecord& r : records) out.push_back(docdb::Value(r.toJson()));
    return out;
}
