#pragma once

#include "docdb/composite_index.h"

#include <QString>

#include <memory>
#include <vector>

namespace docdb {

class LocalClient;

// The composite indexes the application's queries need, in one table.
const std::vector<CompositeIndex>& applicationIndexes();

// Declares every index of the table on a freshly opened database.
void declareApplicationIndexes(LocalClient& client);

// The application's database file in a data folder, shared by the application and the
// stand-alone back end.
inline const QString kApplicationDatabaseFile = QStringLiteral("dorvik.sqlite");
// Opens that file (or another one) and declares the application's indexes on it.
std::shared_ptr<LocalClient> openApplicationDatabase(const QString& file);

}  // namespace docdb
