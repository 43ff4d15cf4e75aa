#pragma once

#include "docdb/database.h"

class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
}

// What the truck ledger's service and screens are handed by the wiring: the database, the clock
// an operation read without a date is dated by, who is signed in (and what he may do) and the
// write guard every write goes through, each outliving them.
struct TruckSources {
    docdb::Database db;
    const platform::Clock& clock;
    const SessionUserSource& session;
    WriteGuardService& guard;
};
