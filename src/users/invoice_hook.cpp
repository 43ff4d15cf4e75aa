/*
 * Holds one replaceable generator for the whole program and runs it on an order when there is one.
 */
#include "users/invoice_hook.h"

namespace PdfInvoiceApi {
namespace {
Generator& installed() {
    static Generator g;
    return g;
}
}  // namespace

void setGenerator(Generator generator) { installed() = std::move(generator); }

bool available() { return bool(installed()); }

QCoro::Task<void> generate(Commande order) {
    // The copy keeps the callable alive while its task is suspended, even if setGenerator()
    // replaces it meanwhile.
    const Generator g = installed();
    if (g) co_await g(std::move(order));
}
}  // namespace PdfInvoiceApi
