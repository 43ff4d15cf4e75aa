#pragma once

#include "docdb/database.h"

class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
class KeyValueStore;
}  // namespace platform

// What the purchasing services are handed by the wiring: the database, the device store, the
// clock documents and entries are dated by, who is signed in (and what he may do) and the
// write guard every write goes through, each outliving the services.
struct SupplierSources {
    docdb::Database db;
    platform::KeyValueStore& store;
    const platform::Clock& clock;
    const SessionUserSource& session;
    WriteGuardService& guard;
};
