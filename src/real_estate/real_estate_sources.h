#pragma once

#include "docdb/database.h"

class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
}

// What the real-estate records and services are made from, each outliving them: the database,
// the clock of "now" and of the references' year, who is signed in (his rights, the author of
// each audited action) and the write guard every write goes through.
struct ImmoSources {
    docdb::Database db;
    const platform::Clock& clock;
    const SessionUserSource& session;
    WriteGuardService& guard;
};
