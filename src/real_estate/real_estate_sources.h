#pragma once

#include "docdb/database.h"

#include <memory>

class SaleWrite;
class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
}

// What the real-estate records and services are made from, each outliving them: the database,
// the clock of "now", of the references' year and of the screens' timers, who is signed in (his
// rights, the author of each audited action) and the write guard every write goes through; the
// sale writer, the one writer of the rent invoices (the payment services need it).
struct ImmoSources {
    docdb::Database db;
    platform::Clock& clock;
    const SessionUserSource& session;
    WriteGuardService& guard;
    std::shared_ptr<const SaleWrite> saleWrite;
};
