#pragma once

#include "docdb/value.h"
#include "foundation/app_translations.h"

#include <QString>

#include <optional>

// The outcome of a carousel post or a page test: a translation key with its placeholder values
// and, on failure, the detail shown after it.
struct FacebookCarouselResult {
    bool ok = false;
    QString messageKey;
    std::optional<QString> postId;
    std::optional<QString> rawError;
    TrParams params;

    static FacebookCarouselResult refused(const QString& key, std::optional<QString> rawError = std::nullopt);
    // The back end's outcome record.
    static FacebookCarouselResult fromMap(const docdb::Map& map);
    docdb::Map toMap() const;
};
