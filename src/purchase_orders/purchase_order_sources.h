#pragma once

#include "docdb/database.h"
#include "suppliers/supplier_sources.h"

class ProduitImageLoader;
class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
class FileStorage;
class KeyValueStore;
}  // namespace platform

// What the purchase-order screens and their states are handed by the wiring, each outliving
// them: the database, the device store (the rate memory), the clock, who is signed in, the
// write guard, the file storage (none in a world without one) and the products' picture loader
// (none: the screens show the catalogue's glyph).
struct PurchaseOrderSources {
    docdb::Database db;
    platform::KeyValueStore& store;
    platform::Clock& clock;
    const SessionUserSource& session;
    WriteGuardService& guard;
    platform::FileStorage* files = nullptr;
    ProduitImageLoader* images = nullptr;

    // The same pieces as the purchasing records' services take them.
    SupplierSources suppliers() const;
};
