#include "backend/public_document_rules.h"

#include "backend/access_rights.h"

namespace backend::access {

void checkPublishedFields(const CollectionRule& rule, const QString& path, const std::optional<docdb::Map>& before,
                          const std::optional<docdb::Map>& after) {
    if (rule.publishedFields.isEmpty() || !after) return;
    // A field an earlier copy left is judged only when touched: the publisher's merge keeps it.
    for (const QString& field : changedFields(before ? &*before : nullptr, &*after))
        if (after->contains(field) && !rule.publishedFields.contains(field))
            denied(QStringLiteral("The field %1 is not published in %2").arg(field, path));
}

docdb::Map publishedOnly(const CollectionRule& rule, docdb::Map data) {
    if (rule.publishedFields.isEmpty()) return data;
    for (const QString& key : data.keys())
        if (!rule.publishedFields.contains(key)) data.remove(key);
    return data;
}

}  // namespace backend::access
