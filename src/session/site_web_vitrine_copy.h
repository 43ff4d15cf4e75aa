#pragma once

#include "docdb/value.h"
#include "session/site_web_story_banner.h"

#include <QString>

#include <optional>

// A storefront's marketing texts and its two story banners ("vitrine_copy").
struct SiteWebVitrineCopy {
    std::optional<QString> ctaPrimaire;
    std::optional<QString> ctaSecondaire;
    std::optional<QString> promoBandeau;
    std::optional<QString> sectionProduits;
    SiteWebStoryBanner banniere1;
    SiteWebStoryBanner banniere2;

    // The empty copy for anything but a map; texts trimmed, blank ones none.
    static SiteWebVitrineCopy fromJson(const docdb::Value& value);
    docdb::Map toJson() const;
};
