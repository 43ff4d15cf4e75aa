#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>

// The four legal texts of a storefront, HTML, top-level keys of its "site_web". A text is held
// only when it has visible text.
struct SiteWebLegal {
    std::optional<QString> mentionsLegales;
    std::optional<QString> cgv;
    std::optional<QString> politiqueConfidentialite;
    std::optional<QString> politiqueRetours;

    // From the whole "site_web" map; all none for no map.
    static SiteWebLegal fromJson(const std::optional<docdb::Map>& siteWeb);
    // Only the texts that have visible text, trimmed.
    docdb::Map toJson() const;

    bool hasCgv() const { return hasVisibleText(cgv); }
    bool hasPrivacy() const { return hasVisibleText(politiqueConfidentialite); }
    bool hasReturns() const { return hasVisibleText(politiqueRetours); }

    // Anything left once tags and non-breaking spaces are spaces and white space is collapsed.
    static bool hasVisibleText(const std::optional<QString>& html);
    // The text form trimmed, none unless it has visible text.
    static std::optional<QString> readText(const docdb::Value& value);
};
