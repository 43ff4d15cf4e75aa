#pragma once

#include "docdb/composite_index.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace docdb {

class LocalClient;

// The composite indexes the application's queries need, in one table.
const std::vector<CompositeIndex>& applicationIndexes();

// The collections whose single-field rows are limited to the fields their queries use: the
// large, hot ones. Every other collection indexes every field.
struct IndexedFieldsDeclaration {
    QString collectionId;
    QStringList fields;
};
const std::vector<IndexedFieldsDeclaration>& applicationIndexedFields();

// Declares both tables on a freshly opened database.
void declareApplicationIndexes(LocalClient& client);

// The application's database file in a data folder, shared by the application and the
// stand-alone back end.
inline const QString kApplicationDatabaseFile = QStringLiteral("dorvik.sqlite");
// Opens that file (or another one) and declares the application's indexes on it.
std::shared_ptr<LocalClient> openApplicationDatabase(const QString& file);

}  // namespace docdb
