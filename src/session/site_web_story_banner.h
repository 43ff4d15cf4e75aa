#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>

// One of the two story banners of a storefront's marketing copy.
struct SiteWebStoryBanner {
    std::optional<QString> image;
    std::optional<QString> titre;
    std::optional<QString> sousTitre;
    std::optional<QString> cta;
    // "catalogue" or "composer"; none when unset.
    std::optional<QString> action;

    // An empty banner for anything but a map; texts trimmed, blank ones none.
    static SiteWebStoryBanner fromJson(const docdb::Value& value);
    docdb::Map toJson() const;

    // Null gives none; otherwise the text form trimmed, none when empty.
    static std::optional<QString> trimOrNull(const docdb::Value& value);
};
