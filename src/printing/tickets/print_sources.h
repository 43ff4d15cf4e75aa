#pragma once

#include "docdb/database.h"
#include "printing/printer_config_store.h"

#include <QString>

class PrinterDevices;
class WriteGuardService;

namespace platform {
class HttpClient;
class Clock;
class KeyValueStore;
}  // namespace platform

// What the tickets, the PDF documents and their print entry points read besides the record: the
// shop's database (the kitchen ledger), the device's store (its printer stations, auto-print
// switches and locale), the clock (the ledger's times, a payment without its date), the
// product's web address for the footer, the write guard (offline or not) and the printers. The
// application's wiring fills it once; a test its own.
struct PrintSources {
    docdb::Database db;
    platform::KeyValueStore& store;
    platform::Clock& clock;
    QString productWebAddress;
    // Whether the device is offline: what a document read asks of first.
    WriteGuardService& guard;
    // Where the tickets go: the thermal printers' transport, a terminal's own printer.
    const PrinterDevices& printers;
    // Where a shop's logo or signature kept as a web address is fetched.
    platform::HttpClient& http;

    PrinterConfigStore stations() const { return PrinterConfigStore(store); }
};
