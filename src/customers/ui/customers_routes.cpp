/*
 * Registers two page factories, one keyed by the account page's argument type and one by the
 * clients route name. Each factory keeps its own copies of the services it hands on, except the
 * toast center, which is held by reference and must outlive the registrations.
 */
#include "customers/ui/customers_routes.h"

#include "cash/cash_device.h"
#include "customers/ui/client_compte_page.h"
#include "customers/ui/client_page.h"
#include "foundation/navigator.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"

void registerCustomersRoutes(const CashDevice& till, PrintSources sources, ClientPageSources clients, ExcelService excel,
                             ToastCenter& toasts, ClientDetailPorts detail) {
    RoutePages<ClientCompteArgs>::add([till, sources, &toasts](const ClientCompteArgs& args, Navigator& nav) -> QWidget* {
        return new ClientComptePage(till, sources, toasts, args, nav);
    });
    // This route receives its arguments as an untyped map, so they are converted here; the account
    // page above gets them already typed.
    RouteTable::add(ModuleRoutes::clients, [clients, excel, &toasts, detail](const docdb::Map& args, Navigator& nav) -> QWidget* {
        return new ClientPage(ClientPageArgs::fromMap(args), nav, clients, toasts, excel, detail);
    });
}
