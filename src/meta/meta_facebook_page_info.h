/*
 * Holds one parsed page; the optionals let a reader tell a figure or text that Facebook did not
 * give from one that is zero or empty.
 */
#pragma once

#include "meta/meta_facebook_page_post.h"

#include <QString>

#include <optional>
#include <vector>

// The shop's Facebook page as its information sheet shows it.
struct MetaFacebookPageInfo {
    QString id;
    QString name;
    std::optional<QString> about;
    std::optional<QString> category;
    std::optional<QString> link;
    std::optional<QString> website;
    std::optional<QString> username;
    std::optional<QString> pictureUrl;
    std::optional<qint64> fanCount;
    std::optional<qint64> followersCount;
    std::vector<MetaFacebookPagePost> posts;
};
