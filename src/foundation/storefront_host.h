#pragma once

#include <QString>

// Custom domain names of storefronts: the canonical form under which mappings are keyed and
// addresses built, and what the DNS set-up asks of a name. Pure, never fails.
namespace StorefrontHost {
// Trimmed and lower-cased, without one leading "http://" or "https://", path, query and port,
// one leading "www." and one trailing dot. May be empty.
QString normalizeDomain(const QString& text);
}  // namespace StorefrontHost
