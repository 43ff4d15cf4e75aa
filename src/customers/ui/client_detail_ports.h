#pragma once

#include "customers/client_detail_state.h"
#include "printing/tickets/print_sources.h"

#include <memory>
#include <optional>

class ApiFeedback;
class CashRegisterFlow;

// What the customer list's detail is given by the wiring: the payments' till and writer, the
// print sources of an order's invoice and receipt, the wait shown while an invoice is built,
// and the cash checkpoint the payment modal asks for a session. Without them the detail only
// shows.
struct ClientDetailPorts {
    ClientDetailSources sources;
    std::optional<PrintSources> print;
    std::shared_ptr<ApiFeedback> wait;
    std::shared_ptr<CashRegisterFlow> cash;
};
