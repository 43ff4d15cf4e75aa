#pragma once

#include "docdb/database.h"

class CallableFunctions;
class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
class FileStorage;
class HttpClient;
class KeyValueStore;
}  // namespace platform

// What the catalogue's screens and services act through, handed from the application's context
// (a test's world gives its own).
struct CatalogueSources {
    docdb::Database db;
    platform::KeyValueStore& store;
    platform::Clock& clock;
    const SessionUserSource& session;
    platform::FileStorage* files;  // none in a world without file storage
    CallableFunctions& callable;   // the back end's callables as the signed-in user
    WriteGuardService& guard;      // where the ledger's writes wait for the server or queue offline
    platform::HttpClient& http;    // pictures fetched by address, the background-removal service
};
