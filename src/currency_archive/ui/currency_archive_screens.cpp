#include "currency_archive/ui/currency_archive_screens.h"

#include "currency_archive/ui/currency_archive_page.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "ui/route_table.h"

void registerCurrencyArchiveRoutes(const CurrencyChangeArchiveService& archives) {
    const CurrencyChangeArchiveService* service = &archives;
    RouteTable::add(ModuleRoutes::currencyArchives, [service](const docdb::Map& args, Navigator& nav) -> QWidget* {
        // A shop that cannot be read shows the missing-shop text rather than no page at all.
        return new CurrencyArchivePage(*service, ModuleArgs::shopOf(args).value_or(Boutique()), nav);
    });
}
