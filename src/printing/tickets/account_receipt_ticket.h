#pragma once

#include "orders/mouvement_compte_client.h"
#include "printing/printer_station.h"
#include "printing/tickets/print_sources.h"
#include "session/boutique.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

// The receipt of a customer-account deposit or withdrawal, for the shop handed over: no logo,
// nothing read from the database.
namespace AccountReceiptTicket {

QCoro::Task<QByteArray> createCompteClientRecuBytes(PrintSources sources, Boutique boutique, MouvementCompteClient mouvement,
                                                     TicketFormat format);

}  // namespace AccountReceiptTicket
