#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>

// The texts of a storefront's SMS messages ("sms_templates"). A blank template means its user
// falls back to its own default.
struct SiteWebSmsTemplates {
    std::optional<QString> commandeConfirmee;
    std::optional<QString> fulfillment;
    std::optional<QString> livreurProposition;
    std::optional<QString> codeValidationLivraison;

    // Each template as its text form, untrimmed; none for no map.
    static SiteWebSmsTemplates fromJson(const std::optional<docdb::Map>& map);
    // The four keys, each template trimmed (a blank one as the empty text).
    docdb::Map toJson() const;
};
