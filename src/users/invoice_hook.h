#pragma once

#include "orders/commande.h"

#include <QCoro/QCoroTask>

#include <functional>

// The A4 invoice of an order, made by the documents area. Until that area installs its
// generator the users page shows no invoice button.
namespace PdfInvoiceApi {
using Generator = std::function<QCoro::Task<void>(Commande order)>;

void setGenerator(Generator generator);
bool available();
// Runs the installed generator; nothing without one.
QCoro::Task<void> generate(Commande order);
}  // namespace PdfInvoiceApi
