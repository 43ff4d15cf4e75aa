/*
 * Converts a storefront's marketing copy between its stored map and the record, passing the two
 * banners on to SiteWebStoryBanner. Blank texts become none on reading and null on writing.
 */
#include "session/site_web_vitrine_copy.h"

#include "foundation/record_fields.h"
#include "session/site_web_boutique_keys.h"

namespace CopyK = SiteWebBoutiqueKeys::VitrineCopy;

SiteWebVitrineCopy SiteWebVitrineCopy::fromJson(const docdb::Value& value) {
    SiteWebVitrineCopy c;
    // Anything but a map gives a record without texts and with two empty banners.
    if (!value.isMap()) return c;
    const docdb::Map m = value.toMap();
    c.ctaPrimaire = SiteWebStoryBanner::trimOrNull(m.value(CopyK::ctaPrimaire));
    c.ctaSecondaire = SiteWebStoryBanner::trimOrNull(m.value(CopyK::ctaSecondaire));
    c.promoBandeau = SiteWebStoryBanner::trimOrNull(m.value(CopyK::promoBandeau));
    c.sectionProduits = SiteWebStoryBanner::trimOrNull(m.value(CopyK::sectionProduits));
    c.banniere1 = SiteWebStoryBanner::fromJson(m.value(CopyK::banniere1));
    c.banniere2 = SiteWebStoryBanner::fromJson(m.value(CopyK::banniere2));
    return c;
}

docdb::Map SiteWebVitrineCopy::toJson() const {
    docdb::Map m;
    m.insert(CopyK::ctaPrimaire, records::nullable(ctaPrimaire));
    m.insert(CopyK::ctaSecondaire, records::nullable(ctaSecondaire));
    m.insert(CopyK::promoBandeau, records::nullable(promoBandeau));
    m.insert(CopyK::sectionProduits, records::nullable(sectionProduits));
    // A banner is written as a map even when it is empty, with null for each of its keys. Being a
    // map, it can be merged key by key with a stored banner instead of replacing it whole.
    m.insert(CopyK::banniere1, banniere1.toJson());
    m.insert(CopyK::banniere2, banniere2.toJson());
    return m;
}
