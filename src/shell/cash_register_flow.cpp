/*
 * Sends each request for the selling screen through one replaceable function, which starts as a
 * plain opening of the route.
 */
#include "shell/cash_register_flow.h"

#include "shell/shell_routes.h"

namespace CashRegisterFlow {

namespace {
QCoro::Task<void> openSellingScreen(Navigator& nav, Boutique shop, Options o) {
    const docdb::Map args = ModuleArgs::forSellingEntry(shop, o.fromBottom, o.commande, o.remboursement, o.commandeBrouillon);
    if (o.replaceAll) nav.replaceAll(ModuleRoutes::boutiqueSale, args);
    else nav.push(ModuleRoutes::boutiqueSale, args);
    co_return;
}

Implementation& installed() {
    // Created on first use, so an implementation can be installed at any moment of start-up.
    static Implementation impl = openSellingScreen;
    return impl;
}
}  // namespace

QCoro::Task<void> navigateToHome(Navigator& nav, const Boutique& shop, const Options& options) {
    // Copied before the first suspension: the caller's values may not outlive it.
    const Implementation impl = installed();
    co_await impl(nav, shop, options);
}

// Calling an empty std::function throws, so the default takes its place.
void setImplementation(Implementation impl) { installed() = impl ? std::move(impl) : Implementation(openSellingScreen); }

}  // namespace CashRegisterFlow
