#include "printing/ui/printing_routes.h"

#include "printing/ui/printers_page.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"
#include "ui/route_table.h"

void registerPrintingRoutes(PrintersPageSources sources, ToastCenter& toasts, std::vector<PrintersPageCard> cards) {
    RouteTable::add(ModuleRoutes::parametres, [sources, &toasts, cards](const docdb::Map&, Navigator& nav) -> QWidget* {
        // The drawer shows the entry only with the right; a route pushed by other means is refused too.
        if (!sources.session.can(UserAction::imprimante)) return nullptr;
        return new PrintersPage(nav, sources, toasts, cards);
    });
}
