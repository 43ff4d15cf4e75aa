#pragma once

#include "docdb/database.h"
#include "suppliers/supplier_sources.h"

class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
class FileStorage;
class KeyValueStore;
}  // namespace platform

// What the purchase-order screens and their states are handed by the wiring, each outliving
// them: the database, the device store (the rate memory), the clock, who is signed in, the
// write guard, and the file storage (none in a world without one).
struct PurchaseOrderSources {
    docdb::Database db;
    platform::KeyValueStore& store;
    platform::Clock& clock;
    const SessionUserSource& session;
    WriteGuardService& guard;
    platform::FileStorage* files = nullptr;

    // The same pieces as the purchasing records' services take them.
    SupplierSources suppliers() const;
};
