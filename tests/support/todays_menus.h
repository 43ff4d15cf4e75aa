/*
 * Holds two fixed tables, the drawer's rows and the bottom bar's tabs, and installs them in the
 * shell together. Both are built anew at each call, so a test may change its copy without touching
 * another's. Rows are filled by position, and the two tables repeat some icons and rights, so a
 * change to an entry shown in both places has to be made twice.
 */
#pragma once

// The drawer entries and bottom-bar tabs as the application has always shown them: the shell's
// tests build their drawers from these, and the application's test checks that the faces it
// lists give exactly these.
#include "shell/screens_face.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"

#include <vector>

// The rows are numbered 1 to 24 in the order listed. Values go to DrawerItem's members by
// position, and a row that stops early leaves the rest at their defaults, so inserting a member in
// the middle of the struct means revisiting every row.
inline std::vector<DrawerItem> todaysDrawerRows() {
    using F = DrawerMenuFeature;
    using A = UserAction;
    using O = DrawerOpen;
    namespace R = ModuleRoutes;
    namespace I = ShellIcons;
    // Only the key is required. The arguments fill MenuLabel in order, so a label with an orders
    // text but no preparation text passes an empty string between them, as the invoices row does.
    const auto L = [](const char* key, const char* preparation = "", const char* orders = "") {
        return MenuLabel{QString::fromLatin1(key), QString::fromLatin1(preparation), QString::fromLatin1(orders)};
    };
    // The orders and pro forma rows share a route and a right; this argument is what tells the two
    // screens apart, false for sales and true for pro formas.
    const docdb::Map sales{{QStringLiteral("pro_format"), false}}, proforma{{QStringLiteral("pro_format"), true}};
    // Rows with std::nullopt name no right: the dashboard, the Djomy shop, the account and the
    // logout. The vitrine row names a second action in the last position, so it has to spell out
    // the empty map and the false before it. The printers row opens the settings route, with the
    // tab argument choosing the printers. Logout has its own way of opening and therefore an empty
    // route.
    return {
        {1, F::dashboard, L("dashboard"), I::dashboard, std::nullopt, O::replaceWithDashboard, R::dashboard, false},
        {2, F::cashRegister, L("cash_register", "preparation"), I::cashRegister, A::accederAuPanier, O::cashRegister, R::boutiqueSale, true},
        {3, F::orders, L("invoices", "", "orders"), I::invoices, A::consulterLesVentes, O::pushForShop, R::commandes, true, sales},
        {4, F::proforma, L("proforma_invoices"), I::proforma, A::consulterLesVentes, O::pushForShop, R::commandes, true, proforma, true},
        {5, F::hrModule, L("hr_module"), I::hr, A::consulterLesEmployes, O::pushForShop, R::rhDashboard, true},
        {6, F::immoModule, L("immo"), I::immo, A::consulterBiensImmobiliers, O::pushForShop, R::immobilierDashboard, true},
        {7, F::camionsModule, L("camions_module"), I::camions, A::consulterCamions, O::pushForShop, R::camionsDashboard, true},
        {8, F::cashMovement, L("cash_movement"), I::expenses, A::voirDepenses, O::pushForShop, R::depenses, true},
        {9, F::clients, L("clients"), I::clients, A::consulterLesClients, O::pushForShop, R::clients, true},
        {10, F::coupons, L("coupons"), I::coupons, A::consulterLesVentes, O::pushForShop, R::coupons, true},
        {11, F::categories, L("categories"), I::categories, A::consulterLesCategories, O::pushForShop, R::categories, true},
        {12, F::articles, L("articles"), I::articles, A::consulterLesProduits, O::pushForShop, R::produits, true},
        {13, F::inventory, L("inventory"), I::inventory, A::voirInventaire, O::pushForShop, R::inventaires, true},
        {14, F::warehouses, L("warehouses"), I::warehouses, A::voirStockEntrepot, O::pushForShop, R::entrepots, true},
        {15, F::suppliers, L("suppliers"), I::suppliers, A::voirFournisseur, O::pushForShop, R::fournisseurs, true},
        {16, F::purchaseOrders, L("purchase_orders"), I::purchaseOrders, A::voirBonCommande, O::pushForShop, R::bonsCommande, true},
        {17, F::stockMovement, L("stock_movement"), I::stockMovement, A::consulterLesMouvements, O::push, R::mouvementsStock, false},
        {18, F::vitrineModule, L("ma_vitrine_hub_title"), I::vitrine, A::consulterSiteVitrine, O::pushForShop, R::maVitrine, false, {}, false,
         A::gererSiteVitrine},
        {19, F::boutiqueDjomy, L("boutique_djomy_menu"), I::djomy, std::nullopt, O::pushForShop, R::boutiqueDjomy, false},
        {20, F::shops, L("shops"), I::shops, A::consulterLesPointsDeVente, O::push, R::boutiques, false},
        {21, F::kitchenDisplay, L("kitchen_display_menu"), I::kitchen, A::accederEcranCuisine, O::push, R::kitchenDisplay, false},
        {22, F::printers, L("printers"), I::printers, A::imprimante, O::push, R::parametres, false,
         {{QStringLiteral("tab"), QStringLiteral("printers")}}},
        {23, F::myAccount, L("my_account"), I::myAccount, std::nullopt, O::push, R::profil, false},
        {24, F::logout, L("logout"), I::logout, std::nullopt, O::logout, QString(), false},
    };
}

// Tabs count from 0, where the drawer counts from 1. After the dashboard, each tab has the icon
// and the right of its drawer counterpart: invoices, for one, asks for consulterLesVentes in both.
// Label keys can differ, as with "client" here and "clients" in the drawer.
inline std::vector<TabItem> todaysTabRows() {
    using A = UserAction;
    namespace I = ShellIcons;
    // The inner braces fill a MenuLabel directly, without the drawer's helper, so the invoices tab
    // passes an empty QString() to reach the third text.
    return {
        {0, {QStringLiteral("dashboard")}, I::dashboard, std::nullopt},
        {1, {QStringLiteral("cash_register"), QStringLiteral("preparation")}, I::cashRegister, A::accederAuPanier},
        {2, {QStringLiteral("invoices"), QString(), QStringLiteral("orders")}, I::invoices, A::consulterLesVentes},
        {3, {QStringLiteral("client")}, I::clients, A::consulterLesClients},
        {4, {QStringLiteral("cash_movement")}, I::expenses, A::voirDepenses},
        {5, {QStringLiteral("articles")}, I::articles, A::consulterLesProduits},
    };
}

// Passes the drawer first and the tabs second, in a single call, so the shell receives the two
// tables as a pair.
inline void installTodaysMenus() { ShellMenus::install(todaysDrawerRows(), todaysTabRows()); }
