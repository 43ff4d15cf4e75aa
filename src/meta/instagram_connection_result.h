#pragma once

#include "docdb/value.h"
#include "foundation/app_translations.h"

#include <QString>

#include <optional>

// The outcome of linking or testing a shop's Instagram account.
struct InstagramConnectionResult {
    bool ok = false;
    QString messageKey;
    std::optional<QString> username;
    std::optional<QString> accountId;
    std::optional<QString> rawError;
    TrParams params;  // "account" after a successful link

    static InstagramConnectionResult refused(const QString& key, std::optional<QString> rawError = std::nullopt);
    static InstagramConnectionResult fromMap(const docdb::Map& map);
    docdb::Map toMap() const;
};
