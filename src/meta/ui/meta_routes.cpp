/*
 * Registers a single route whose builder reads the shop from the arguments and wraps the set-up
 * view in a scroll area inside the module frame.
 */
#include "meta/ui/meta_routes.h"

#include "foundation/app_translations.h"
#include "meta/ui/meta_api_setup_view.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "shell/ui/module_page_frame.h"
#include "ui/route_table.h"

#include <QScrollArea>

void registerMetaRoutes(MetaUiSources sources) {
    // The builder runs after this function has returned, so it keeps its own copy of sources; the
    // services that copy refers to must outlive the route.
    RouteTable::add(ModuleRoutes::metaApiSetup, [sources](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        // Checked before any widget is allocated, so a null return leaves nothing to free.
        if (!shop) return nullptr;
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* view = new MetaApiSetupView(sources, *shop, {}, {});
        scroll->setWidget(view);
        ModulePageSetup setup;
        setup.title = AppTranslations::tr(QStringLiteral("meta_setup_title"));
        setup.shop = shop;
        setup.bottomBar = false;
        auto* frame = new ModulePageFrame(nav, setup, scroll);
        // Started only once the view sits in its scroll area and frame.
        view->start();
        return frame;
    });
}
