#pragma once

#include "docdb/database.h"

class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
}

// What the HR services are made from: the database, the clock of the days and months, who is
// signed in (the rights, the author of each change) and the write guard.
struct HrSources {
    docdb::Database db;
    platform::Clock& clock;
    const SessionUserSource& session;
    WriteGuardService& guard;
};
