/*
 * Reduces a shop's document to three flags, so that callers learn whether a secret exists without
 * receiving its text.
 */
#include "shop_admin/stored_secrets.h"

#include "foundation/record_fields.h"
#include "session/boutique_keys.h"

namespace {
bool stored(const docdb::Map& doc, const QString& key) {
    if (!records::textForm(doc.value(key)).value_or(QString()).trimmed().isEmpty()) return true;
    const docdb::Value marker = doc.value(key + QStringLiteral("_set"));
    return marker.isBool() && marker.toBool();
}
}  // namespace

StoredSecrets StoredSecrets::of(const docdb::Map& doc) {
    namespace K = BoutiqueKeys;
    // The order must follow the struct's fields, which are filled by position.
    return {stored(doc, K::djomyClientSecret), stored(doc, K::token), stored(doc, K::whatsappApiKey)};
}
