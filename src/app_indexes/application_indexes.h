#pragma once

#include "docdb/index_table.h"

namespace platform {
class Clock;
}  // namespace platform

#include <QString>

#include <memory>
#include <vector>

namespace docdb {
class LocalClient;
}

// Every area's index table, in area order. Whoever opens one of the application's databases
// declares all of them: a collection declared in the file but not by this process gets every
// field indexed again.
const std::vector<docdb::IndexTable>& applicationIndexTables();

// Declares the tables on a freshly opened database.
void declareApplicationIndexes(docdb::LocalClient& client);

// The application's database file in a data folder, shared by the application and the
// stand-alone back end.
inline const QString kApplicationDatabaseFile = QStringLiteral("dorvik.sqlite");
// Opens that file (or another one) on clock and declares the application's indexes on it.
std::shared_ptr<docdb::LocalClient> openApplicationDatabase(const QString& file, platform::Clock& clock);
