#pragma once

#include "docdb/database.h"

class ProduitImageLoader;
class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
class HttpClient;
class KeyValueStore;
}  // namespace platform

// What the stock screens and their states (and the product editor, which writes opening and
// merged stock) are handed by the wiring: the database, the device store (view choices, drafts),
// the clock, who is signed in, the write guard the ledger commits their stock through and the
// products' pictures, each outliving the screens.
struct StockSources {
    docdb::Database db;
    platform::KeyValueStore& store;
    platform::Clock& clock;
    const SessionUserSource& session;
    WriteGuardService& guard;
    ProduitImageLoader& images;
    platform::HttpClient& http;  // the shop's logo on a movement's printout
};
