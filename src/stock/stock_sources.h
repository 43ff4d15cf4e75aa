#pragma once

#include "docdb/database.h"

class SessionUserSource;
namespace platform {
class Clock;
class KeyValueStore;
}  // namespace platform

// What the stock screens and their states are handed by the wiring: the database, the device
// store (the view choices), the clock and who is signed in, each outliving the screens.
struct StockSources {
    docdb::Database db;
    platform::KeyValueStore& store;
    platform::Clock& clock;
    const SessionUserSource& session;
};
