#pragma once

#include "docdb/database.h"

class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
class KeyValueStore;
}  // namespace platform

// What the stock-control services and states are handed by the wiring, each outliving them:
// the database, the device store, the clock, who is signed in and the write guard.
struct StockControlSources {
    docdb::Database db;
    platform::KeyValueStore& store;
    platform::Clock& clock;
    const SessionUserSource& session;
    WriteGuardService& guard;
};
