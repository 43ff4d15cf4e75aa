/*
 * Reads one story banner from a stored value of any type and writes it back with its five keys.
 * trimOrNull does the cleaning for each field, and SiteWebVitrineCopy uses it for its own texts
 * too.
 */
#include "session/site_web_story_banner.h"

#include "foundation/record_fields.h"
#include "session/site_web_boutique_keys.h"

namespace BannerK = SiteWebBoutiqueKeys::StoryBanner;

std::optional<QString> SiteWebStoryBanner::trimOrNull(const docdb::Value& value) {
    const std::optional<QString> t = records::textForm(value);
    if (!t) return std::nullopt;
    const QString s = t->trimmed();
    if (s.isEmpty()) return std::nullopt;
    return s;
}

SiteWebStoryBanner SiteWebStoryBanner::fromJson(const docdb::Value& value) {
    SiteWebStoryBanner b;
    if (!value.isMap()) return b;
    const docdb::Map m = value.toMap();
    b.image = trimOrNull(m.value(BannerK::image));
    b.titre = trimOrNull(m.value(BannerK::titre));
    b.sousTitre = trimOrNull(m.value(BannerK::sousTitre));
    b.cta = trimOrNull(m.value(BannerK::cta));
    const QString action = trimOrNull(m.value(BannerK::action)).value_or(QString()).toLower();
    // The action is matched after trimming and lower-casing, so " Catalogue " is held as
    // "catalogue". Any other word is dropped and the action stays none, which toJson writes as
    // null.
    if (action == BannerK::actionCatalogue || action == BannerK::actionComposer) b.action = action;
    return b;
}

// Writes the fields as they are: trimming and the check of the action happen only in fromJson.
docdb::Map SiteWebStoryBanner::toJson() const {
    docdb::Map m;
    m.insert(BannerK::image, records::nullable(image));
    m.insert(BannerK::titre, records::nullable(titre));
    m.insert(BannerK::sousTitre, records::nullable(sousTitre));
    m.insert(BannerK::cta, records::nullable(cta));
    m.insert(BannerK::action, records::nullable(action));
    return m;
}
