#include "customers/ui/customers_routes.h"

#include "cash/cash_device.h"
#include "customers/ui/client_compte_page.h"
#include "foundation/navigator.h"

void registerCustomersRoutes(const CashDevice& till, PrintSources sources) {
    RoutePages<ClientCompteArgs>::add([till, sources](const ClientCompteArgs& args, Navigator& nav) -> QWidget* {
        return new ClientComptePage(till, sources, args, nav);
    });
}
