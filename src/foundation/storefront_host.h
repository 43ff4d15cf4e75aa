#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where a subdomain's DNS records are created: in its parent domain's zone (host: its own label),
// or in a zone of its own kept by the DNS provider (host: the zone apex "@"). Apex domains ignore it.
enum class StorefrontDnsZoneMode { parent, delegated };

// Custom domain names of storefronts: the canonical form under which mappings are keyed and
// addresses built, and what the DNS set-up asks of a name. Pure, never fails; every domain
// argument is normalised first, so raw input may be passed.
namespace StorefrontHost {
// Trimmed and lower-cased, without one leading "http://" or "https://", path, query and port,
// one leading "www." and one trailing dot. May be empty.
QString normalizeDomain(const QString& text);

// Exactly two non-empty labels.
bool isApexDomain(const QString& text);
// Anything else, a single label included.
bool isSubdomain(const QString& text);
// Labels of letters, digits and inner hyphens, ending in a label of two letters or more.
bool isValidDomain(const QString& text);
// All labels but the first, for a name of three labels or more; none for an apex domain.
std::optional<QString> parentZone(const QString& text);
// The first label of a subdomain; none for an apex domain.
std::optional<QString> parentZoneHostLabel(const QString& text);
// The zone the records of the domain are created in.
QString dnsZoneName(const QString& domain, StorefrontDnsZoneMode mode);
// What to type in the DNS provider's host field for a record named host ("@" for the zone apex;
// a name outside the zone whole).
QString registrarHostLabel(const QString& host, const QString& domain, StorefrontDnsZoneMode zoneMode = StorefrontDnsZoneMode::parent);
// The label, then the other ways providers write it: "", "(vide)" and "root" for "@", the full
// name for any other label.
QStringList registrarHostAliases(const QString& host, const QString& domain, StorefrontDnsZoneMode zoneMode = StorefrontDnsZoneMode::parent);
}  // namespace StorefrontHost
