#pragma once

#include "docdb/value.h"
#include "foundation/app_translations.h"

#include <QString>

#include <optional>

// The outcome of one Instagram post, with its own failure text.
struct InstagramPublishResult {
    bool ok = false;
    QString messageKey;
    std::optional<QString> mediaId;
    std::optional<QString> rawError;
    TrParams params;

    static InstagramPublishResult refused(const QString& key, std::optional<QString> rawError = std::nullopt);
    static InstagramPublishResult fromMap(const docdb::Map& map);
    docdb::Map toMap() const;
};
