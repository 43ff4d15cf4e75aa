#include "shell/cash_register_flow.h"

#include "shell/shell_routes.h"

namespace CashRegisterFlow {

namespace {
void openSellingScreen(Navigator& nav, const Boutique& shop, const Options& o) {
    docdb::Map args = ModuleArgs::forShop(shop);
    args.insert(ModuleArgs::fromBottom, o.fromBottom);
    if (o.replaceAll) nav.replaceAll(ModuleRoutes::boutiqueSale, args);
    else nav.push(ModuleRoutes::boutiqueSale, args);
}

Implementation& installed() {
    static Implementation impl = openSellingScreen;
    return impl;
}
}  // namespace

void navigateToHome(Navigator& nav, const Boutique& shop, const Options& options) { installed()(nav, shop, options); }

void setImplementation(Implementation impl) { installed() = impl ? std::move(impl) : Implementation(openSellingScreen); }

}  // namespace CashRegisterFlow
