#pragma once

#include "foundation/storefront_host.h"
#include "foundation/storefront_hosting_config.h"
#include "session/storefront_domain_dns_record.h"

#include <vector>

// The DNS records proposed to a custom domain's owner, and a stored list adapted when the owner
// says where the subdomain's zone lives. Pure.
namespace StorefrontDnsRecords {
// The verification TXT first ("_dorvik-verify.<d>" = "dorvik-verify=<token>"), then what points
// the name at the hosting service: CNAME www and A for an apex domain; A and the hosting-site TXT
// for a delegated subdomain; one CNAME for a subdomain in its parent's zone.
std::vector<StorefrontDomainDnsRecord> defaultDnsRecords(const QString& domain, const QString& token, const StorefrontHostingConfig& hosting,
                                                         StorefrontDnsZoneMode zoneMode = StorefrontDnsZoneMode::parent);
// A subdomain's list in the other zone mode's form (the order kept, replacements in place,
// additions at the end); an apex domain's list or an empty one unchanged.
std::vector<StorefrontDomainDnsRecord> normalizeDnsRecords(const QString& domain, const std::vector<StorefrontDomainDnsRecord>& records,
                                                           StorefrontDnsZoneMode zoneMode, const StorefrontHostingConfig& hosting);
}  // namespace StorefrontDnsRecords
