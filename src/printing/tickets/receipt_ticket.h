#pragma once

#include "orders/commande.h"
#include "printing/printer_station.h"
#include "printing/tickets/print_sources.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <optional>

namespace ReceiptTicket {

struct Options {
    // The kitchen form instead: a hospitality shop's kitchen ticket of every line, after its logo.
    bool cuisineOnly = false;
    // The payment receipt of one payment of the order, at its position in "paiements".
    std::optional<docdb::Map> paiement;
    qsizetype paymentIndex = 0;
    // False: the texts alone, without the logo and the order barcode (how the pictures' share
    // of a receipt's cost is told apart).
    bool pictures = true;
};

// The sale receipt (or payment receipt) of the order for the paper. Reads the shop's document
// once, offline-safe. Throws for a shop copy without "nom" or "telephone" text, a note that is
// not text, a payment amount that is not a number or, outside hospitality, a price that is not whole.
QCoro::Task<QByteArray> createReceip(PrintSources sources, Commande commande, TicketFormat format, Options options = {});

}  // namespace ReceiptTicket
