#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One recent post of the shop's Facebook page, as the Graph API lists it.
struct MetaFacebookPagePost {
    QString id;  // empty when the answer had none
    std::optional<QString> message;
    std::optional<QDateTime> createdTime;  // none when missing or not a date-time
    std::optional<QString> permalinkUrl;
    std::optional<QString> fullPicture;

    static MetaFacebookPagePost fromMap(const docdb::Map& map);
    // An ISO 8601 date-time whose offset may lack its colon ("+0000", as the Graph API writes it).
    static std::optional<QDateTime> parseGraphTime(const QString& text);
};
