#pragma once

#include "cash/cash_device.h"
#include "customers/compte_client_service.h"
#include "sale/sale_write.h"
#include "stock_control/retour_defectueux_service.h"
#include "stock_control/stock_control_sources.h"

#include <memory>

namespace platform {
class HttpClient;
}

// What the defective returns' screens are handed by the wiring: the area's sources, the sale
// writer every return goes through (shared, so a recording outlives its sheet), the till whose
// session pays refunds, and the web client the report's logo is fetched with.
struct RetourDefectueuxSources {
    StockControlSources control;
    std::shared_ptr<const SaleWrite> writer;
    CashDevice till;
    platform::HttpClient& http;

    // Holds a reference to the writer: keep this struct (or writer) alive while it runs.
    RetourDefectueuxService service() const { return RetourDefectueuxService(control, *writer, till, CompteClientService(till)); }
};
