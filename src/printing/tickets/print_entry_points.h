#pragma once

#include "orders/commande.h"
#include "printing/printer_io.h"
#include "printing/tickets/print_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QSet>

// The receipt and kitchen print paths the rest of the system calls: they choose the station and
// the paper, build the ticket and send it. They never report a failure of building or sending.
namespace PrintEntryPoints {

// The sale receipt on the caisse station; with cuisineOnly, the order's kitchen tickets, routed
// to kitchen and bar stations (else the kitchen-only receipt on the caisse station), and the
// ledger records the lines of the tickets that reached a printer whole. Kitchen prints of one
// order run one after the other on the device. Reading the order or its shop may throw.
QCoro::Task<void> printPOSReceipt(PrintSources sources, Commande commande, bool cuisineOnly = false);

struct RoutedOutcome {
    QSet<int> sentLines;  // positions of the lines on tickets that reached their printer whole
};
// One kitchen ticket per kitchen or bar station with something new of the order. The first
// failure to build stops the rest and is thrown.
QCoro::Task<RoutedOutcome> printCuisineTicketsRouted(PrintSources sources, Boutique boutique, Commande commande);

}  // namespace PrintEntryPoints
