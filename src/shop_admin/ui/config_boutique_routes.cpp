/*
 * Ties the hub page to the navigator and to the sheets its tiles open. The route's handler finds
 * the shop and the user and has createConfigBoutiquePage build the page; the tiles of that page
 * carry a closure that ends in runHubAction, which pushes a route or opens a sheet. The page is
 * also the host of those sheets, so the closure reaches it through a slot filled once the page
 * exists.
 */
#include "shop_admin/ui/config_boutique_routes.h"

#include "foundation/navigator.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "shell/ui/module_page_frame.h"
#include "shop_admin/ui/config_boutique_page.h"
#include "shop_admin/ui/produit_copy_view.h"
#include "ui/route_table.h"

#include <QPointer>

namespace R = ModuleRoutes;

// The switch has no default, which lets the compiler warn when a new HubAction has no case here.
void runHubAction(const ConfigBoutiqueActions& a, HubAction action, const Boutique& shop, QWidget* host, Navigator& nav) {
    const docdb::Map args = ModuleArgs::forShop(shop);
    const auto sheet = [&](ShopSettingsSheet s) { ShopSettingsSheets::open(a.settings, host, shop, s, &nav); };
    switch (action) {
    case HubAction::users: return nav.push(R::utilisateurs, args);
    case HubAction::rolesPermissions: return nav.push(R::rolePermissions, args);
    case HubAction::smsSettings: return sheet(ShopSettingsSheet::sms);
    case HubAction::whatsappSettings: return sheet(ShopSettingsSheet::whatsapp);
    case HubAction::djomySettings: return sheet(ShopSettingsSheet::djomy);
    case HubAction::currencySettings: return sheet(ShopSettingsSheet::currency);
    case HubAction::currencyArchives: return nav.push(R::currencyArchives, args);
    case HubAction::bankInformation: return sheet(ShopSettingsSheet::bank);
    case HubAction::invoiceFooter: return sheet(ShopSettingsSheet::invoiceFooter);
    case HubAction::sectionsTables: return nav.push(R::sectionsTables, args);
    case HubAction::reservations: return nav.push(R::reservations, args);
    case HubAction::otherSettings: return sheet(ShopSettingsSheet::otherSettings);
    case HubAction::copyProducts: ProduitCopySheet::show(a.copy, a.settings.toasts, host, shop); return;
    case HubAction::maVitrine: return nav.push(R::maVitrine, args);
    case HubAction::publicWebsite: return nav.push(R::siteWebSettings, args);
    case HubAction::publishProducts: return nav.push(R::storefrontPublish, args);
    case HubAction::enterpriseWebsite: return nav.push(R::entrepriseSiteWeb, args);
    case HubAction::socialMeta: {
        // Same screen as socialPresence below, told apart by one more argument. It is added to a
        // copy because args is const and shared by the other cases.
        docdb::Map meta = args;
        meta.insert(QStringLiteral("section"), QStringLiteral("meta"));
        return nav.push(R::socialPresence, meta);
    }
    case HubAction::socialPresence: return nav.push(R::socialPresence, args);
    }
}

ConfigBoutiquePage* createConfigBoutiquePage(const ConfigBoutiqueActions& actions, const Boutique& shop, const Utilisateur& user, const RolePermissions& roles,
                                             Navigator& nav, bool embedded) {
    // The closure is needed to build the page, yet it needs the page as host. The shared slot
    // breaks the circle: it is empty now and filled after construction. Its QPointer goes null
    // when the page is destroyed, so a late call does nothing.
    auto host = std::make_shared<QPointer<QWidget>>();
    Navigator* n = &nav;
    // The shop and the actions are copied, so the tiles do not depend on the caller's objects. The
    // navigator is a bare pointer and actions.copy stays a reference even in the copy, so both
    // must outlive the page.
    const auto run = [actions, shop, host, n](HubAction a) {
        if (*host) runHubAction(actions, a, shop, host->data(), *n);
    };
    ConfigBoutiqueInputs in;
    in.title = shop.nom;
    in.categories = ConfigBoutiqueHub::buildCategories(shop, user, roles, run);
    // The logo field is loosely typed; anything but a string counts as no logo.
    in.logo = shop.logo.isString() ? shop.logo.toString() : QString();
    in.telephone = shop.telephone;
    in.adresse = shop.adresse;
    // Must come after the categories are set, since it looks for the index among them.
    in.initialIndex = BoutiqueOnlineConfig::onlineHubCategoryIndex(in.categories);
    in.quickActions = BoutiqueOnlineConfig::buildBoutiqueOnlineQuickActions(user, roles, run);
    in.embedded = embedded;
    auto* page = new ConfigBoutiquePage(std::move(in));
    *host = page;
    return page;
}

void registerConfigBoutiqueRoutes(ConfigBoutiqueActions actions, const SessionUserSource& session) {
    // The session is held by reference and must outlive the route; the user and roles are read at
    // each opening, not at registration.
    RouteTable::add(R::configBoutique, [actions, &session](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        const std::optional<Utilisateur> user = session.user();
        // Without a shop in the arguments or a signed-in user no page is built.
        if (!shop || !user) return nullptr;
        ConfigBoutiquePage* hub = createConfigBoutiquePage(actions, *shop, *user, session.roles(), nav, false);
        ModulePageSetup setup;
        // This is the shop's name, as a new page starts in two columns. The titleChanged
        // connection below replaces it once the page turns to its phone layout.
        setup.title = hub->barTitle();
        setup.shop = shop;
        setup.bottomBar = false;
        auto* frame = new ModulePageFrame(nav, setup, hub);
        frame->setProperty("route", R::configBoutique);
        // The frame's callback may run after the hub is gone; the guard then gives false, as if
        // the hub had nothing to close.
        QPointer<ConfigBoutiquePage> guard(hub);
        frame->setBackOverride([guard] { return guard && guard->handleBack(); });
        QObject::connect(hub, &ConfigBoutiquePage::titleChanged, frame, &ModulePageFrame::setTitle);
        return frame;
    });
}
