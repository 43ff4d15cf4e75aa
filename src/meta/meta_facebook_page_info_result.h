#pragma once

#include "meta/meta_facebook_page_info.h"

#include <QString>

#include <optional>

// The outcome of reading the page: a translation key, the page on success, and a short text of
// the Graph API under the message when it refused.
struct MetaFacebookPageInfoResult {
    bool ok = false;
    QString messageKey;
    std::optional<MetaFacebookPageInfo> info;
    std::optional<QString> detail;

    static MetaFacebookPageInfoResult refused(QString key, std::optional<QString> detail = std::nullopt) {
        return {false, std::move(key), std::nullopt, std::move(detail)};
    }
};
