#pragma once

#include "docdb/local_client.h"

#include <QString>

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace bench {

// A bench's fixture kept in the build folder: the engine's store on the application's
// declarations beside a raw SQLite file of the same rows, "<name>_v<version>_docdb.sqlite" and
// "_raw.sqlite". build fills both once (the files of another version or of a build cut short are
// made again); later runs open what is kept.
struct KeptStores {
    std::shared_ptr<docdb::LocalClient> docdb;
    sqlite3* raw = nullptr;
};
KeptStores openKeptStores(const QString& folder, const QString& name, int version, const std::function<void(const KeptStores&)>& build);

}  // namespace bench
