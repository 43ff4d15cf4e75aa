#pragma once

#include "docdb/composite_index.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace docdb {

class LocalClient;

// The fields of one collection id that keep single-field rows (see
// LocalClient::declareIndexedFields).
struct IndexedFieldsDeclaration {
    QString collectionId;
    QStringList fields;
};

// What one part of an application declares about the collections it owns: the large, hot
// ones limited to the fields their queries use (every other collection indexes every field),
// and the composite indexes its queries need.
struct IndexTable {
    std::vector<IndexedFieldsDeclaration> indexedFields;
    std::vector<CompositeIndex> composites;
};

// Declares the tables on a freshly opened database, before its first write. A collection named
// by several tables keeps the fields of all of them: one declaration of fewer would drop the
// others' rows.
void declareIndexes(LocalClient& client, const std::vector<IndexTable>& tables);

}  // namespace docdb
