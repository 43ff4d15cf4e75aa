#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>

// Whether a shop's type is one that always offers the gift composer: a florist or a gift shop.
bool isStorefrontFloristGiftType(const std::optional<QString>& typeActivite);

// Whether a storefront offers the gift composer: a stored true, or a florist or gift shop,
// always; a stored false, never; otherwise when the theme is a floral one.
bool storefrontComposerCadeauEnabled(const std::optional<QString>& typeActivite, const docdb::Value& stored,
                                     const QString& themeStyle);
