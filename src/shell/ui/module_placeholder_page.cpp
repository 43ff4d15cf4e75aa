/*
 * Gives a module route a simple page: a card with the module's icon, its name, the shop if the
 * arguments carry one, and a standing text, placed inside the usual ModulePageFrame. lookOf turns
 * the route into title key, icon and tab; create builds the card and the frame from that.
 * registerPlaceholderRoutes puts create behind the module routes that have no page yet, so it has
 * to run after the real pages are registered.
 */
#include "shell/ui/module_placeholder_page.h"

#include "foundation/app_translations.h"
#include "shell/drawer_menu_config.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "shell/shell_session.h"
#include "shell/shell_session_host.h"
#include "shell/ui/module_page_frame.h"
#include "ui/icons.h"
#include "ui/route_table.h"
#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ModulePlaceholder {

namespace R = ModuleRoutes;
namespace I = ShellIcons;

// Compares the route with the known ones in turn, and the first match wins. The number in a result
// is the bottom-bar tab to highlight; std::nullopt means the page belongs to no tab, and create
// then shows no bottom bar. A new module route needs a line here to get a title and an icon.
Look lookOf(const SessionServices* session, const QString& route, const docdb::Map& args) {
    const DrawerMenuConfig::MenuMode mode = DrawerMenuConfig::menuMode(session);
    const bool preparation = mode.preparation;
    if (route == R::boutiqueSale) return {preparation ? "preparation" : "cash_register", I::cashRegister, 1};
    if (route == R::commandes) {
        // Tested before the wording, so a pro-forma list keeps its own title in a shop that speaks
        // of orders. The tab stays 2 in all three cases.
        if (args.value(ModuleArgs::proFormat).toBool()) return {"proforma_invoices", I::proforma, 2};
        return {mode.ordersWording() ? "orders" : "invoices", I::invoices, 2};
    }
    if (route == R::rhDashboard) return {"hr_module", I::hr, std::nullopt};
    if (route == R::immobilierDashboard) return {"immo", I::immo, std::nullopt};
    if (route == R::camionsDashboard) return {"camions_module", I::camions, std::nullopt};
    if (route == R::depenses) return {"cash_movement", I::expenses, 4};
    // The types of cash movement share tab 4 with the movements themselves, so moving between the
    // two keeps the same tab highlighted.
    if (route == R::typeMouvementCash) return {"cash_movement_type", I::expenses, 4};
    if (route == R::clients) return {"clients", I::clients, 3};
    if (route == R::coupons) return {"coupons", I::coupons, std::nullopt};
    if (route == R::categories) return {"categories", I::categories, std::nullopt};
    if (route == R::produits) return {"articles", I::articles, 5};
    if (route == R::inventaires) return {"inventory", I::inventory, std::nullopt};
    if (route == R::transferts) return {"shop_transfers", I::stockMovement, std::nullopt};
    if (route == R::entrepots) return {"warehouses", I::warehouses, std::nullopt};
    if (route == R::fournisseurs) return {"suppliers", I::suppliers, std::nullopt};
    if (route == R::bonsCommande) return {"purchase_orders", I::purchaseOrders, std::nullopt};
    if (route == R::mouvementsStock) return {"stock_movement", I::stockMovement, std::nullopt};
    if (route == R::maVitrine) return {"ma_vitrine_hub_title", I::vitrine, std::nullopt};
    if (route == R::boutiqueDjomy) return {"boutique_djomy_menu", I::djomy, std::nullopt};
    if (route == R::boutiques) return {"shops", I::shops, std::nullopt};
    if (route == R::utilisateurs) return {"users", I::users, std::nullopt};
    if (route == R::rolePermissions) return {"roles_permissions", I::roles, std::nullopt};
    if (route == R::kitchenDisplay) return {"kitchen_display_menu", I::kitchen, std::nullopt};
    if (route == R::parametres) return {"printers", I::printers, std::nullopt};
    if (route == R::profil) return {"my_account", I::myAccount, std::nullopt};
    if (route == R::retourDefectueux) return {"retour_def_report", I::inventory, std::nullopt};
    if (route == R::retourDefectueuxSheet) return {"retour_def_button", I::inventory, std::nullopt};
    if (route == R::smsCampaign) return {"sms_campaign", I::smsCampaign, std::nullopt};
    if (route == R::currencyArchives) return {"currency_archives_title", I::expenses, std::nullopt};
    if (route == R::sectionsTables) return {"sections_tables_settings", I::kitchen, std::nullopt};
    if (route == R::reservations) return {"reservations", I::kitchen, std::nullopt};
    if (route == R::siteWebSettings) return {"public_website_settings", I::vitrine, std::nullopt};
    if (route == R::storefrontPublish) return {"storefront_publish_products", I::vitrine, std::nullopt};
    if (route == R::entrepriseSiteWeb) return {"public_enterprise_website_settings", I::vitrine, std::nullopt};
    // A route not listed above still gets a page, with an empty title key, an empty icon name and
    // no tab.
    return {QString(), QString(), std::nullopt};
}

QWidget* create(const QString& route, const docdb::Map& args, Navigator& nav) {
    // The look is worked out once, from the session at the moment of opening; an already open page
    // keeps its title if the kind of business changes.
    const Look look = lookOf(shellSessionOf(nav), route, args);
    const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
    // Created without a parent: the frame's body layout takes it over when it is handed to
    // ModulePageFrame below.
    auto* content = new QWidget;
    auto* card = new QWidget(content);
    card->setObjectName(QStringLiteral("placeholderCard"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(card, "heroCard");
    card->setMaximumWidth(560);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(28, 28, 28, 28);
    cardLayout->setSpacing(10);
    auto* icon = Icons::label(look.icon, Theme::brand, 44, card);
    cardLayout->addWidget(icon, 0, Qt::AlignLeft);
    auto* name = new QLabel(AppTranslations::tr(look.titleKey), card);
    name->setObjectName(QStringLiteral("placeholderTitle"));
    // Module names vary in length with the language, and the card is at most 560 wide, so a long
    // one wraps.
    name->setWordWrap(true);
    Theme::setLook(name, "headline");
    cardLayout->addWidget(name);
    if (shop) {
        auto* shopLine = new QLabel(shop->nom, card);
        shopLine->setObjectName(QStringLiteral("shopName"));
        // A shop's name is free text. Without this the label would guess the format, and a name
        // containing markup would be drawn as rich text.
        shopLine->setTextFormat(Qt::PlainText);
        Theme::setText(shopLine, Theme::tokens().type.large, 600, Theme::Tone::slate);
        cardLayout->addWidget(shopLine);
    }
    auto* soon = new QLabel(AppTranslations::tr(QStringLiteral("module_placeholder_text")), card);
    soon->setWordWrap(true);
    soon->setMinimumHeight(44);
    Theme::setText(soon, Theme::tokens().type.control, 500, Theme::Tone::slate);
    cardLayout->addWidget(soon);

    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(24, 32, 24, 24);
    body->addWidget(card, 0, Qt::AlignHCenter | Qt::AlignTop);
    // The stretch takes the spare height, so the card stays at the top of a tall window.
    body->addStretch(1);

    ModulePageSetup setup;
    setup.title = AppTranslations::tr(look.titleKey);
    setup.shop = shop;
    // With the flag the app bar gets the menu button, without it the back button; the back
    // override further down matters in the second case.
    setup.withDrawer = args.value(ModuleArgs::withDrawer).toBool();
    setup.tabIndex = look.tabIndex;
    // For example, the clients route has tab 3 and shows the bar, while coupons has no tab and
    // shows none.
    setup.bottomBar = look.tabIndex.has_value();
    auto* frame = new ModulePageFrame(nav, setup, content);
    // The same frame class serves all these routes, so the property is what tells one open page
    // from another.
    frame->setProperty("route", route);
    // From the bottom bar the selling entry replaced the whole stack: back leads home.
    if (route == R::boutiqueSale && args.value(ModuleArgs::fromBottom).toBool())
        frame->setBackOverride([&nav] {
            nav.replaceAll(ShellRoutes::dashboard);
            // Returning true tells the frame the press was handled; otherwise it would also call
            // back() on the stack that was just replaced.
            return true;
        });
    return frame;
}

}  // namespace ModulePlaceholder

void registerPlaceholderRoutes() {
    // A route that is already registered is skipped, so a real page keeps its place. The inner
    // lambda copies the route because the loop's reference is gone by the time the page is opened.
    for (const QString& route : ModuleRoutes::all())
        if (!RouteTable::has(route))
            RouteTable::add(route, [route](const docdb::Map& args, Navigator& nav) {
                return ModulePlaceholder::create(route, args, nav);
            });
}
