/*
 * Joins the field declarations of the given tables by collection id, then passes them and the
 * composite indexes to the client inside one declareTogether call.
 */
#include "docdb/index_table.h"

#include "docdb/local_client.h"

#include <algorithm>

namespace docdb {

void declareIndexes(LocalClient& client, const std::vector<IndexTable>& tables) {
    std::vector<IndexedFieldsDeclaration> joined;
    for (const auto& table : tables)
        for (const auto& d : table.indexedFields) {
            auto it = std::find_if(joined.begin(), joined.end(), [&](const auto& j) { return j.collectionId == d.collectionId; });
            if (it == joined.end()) {
                joined.push_back(d);
                continue;
            }
            // Fields keep the order first seen: a, b joined with b, c gives a, b, c.
            for (const auto& f : d.fields)
                if (!it->fields.contains(f)) it->fields << f;
        }
    client.declareTogether([&] {
        for (const auto& d : joined) client.declareIndexedFields(d.collectionId, d.fields);
        for (const auto& table : tables)
            for (const auto& index : table.composites) client.addCompositeIndex(index);
    });
}

}  // namespace docdb
