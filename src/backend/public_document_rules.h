#pragma once

#include "backend/access_rules.h"
#include "docdb/types.h"

#include <QString>

#include <optional>

// The documents the outside storefront reads without signing in hold only what their publisher
// writes (the collection's published fields), so no device can make a public page show more.
namespace backend::access {

// Throws Error("permission-denied") when the write leaves in the document a field it changed or
// added that the collection does not publish; removing such a field is always allowed.
void checkPublishedFields(const CollectionRule& rule, const QString& path, const std::optional<docdb::Map>& before,
                          const std::optional<docdb::Map>& after);

// The document with only its collection's published fields (all of them for other collections).
docdb::Map publishedOnly(const CollectionRule& rule, docdb::Map data);

}  // namespace backend::access
