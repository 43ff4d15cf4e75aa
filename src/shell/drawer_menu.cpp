#include "shell/drawer_menu.h"

#include "shell/shell_icons.h"
#include "shell/shell_routes.h"
#include "shell/shell_session.h"

namespace DrawerMenuBuilder {

namespace {
using F = DrawerMenuFeature;
using A = UserAction;
namespace R = ModuleRoutes;
namespace I = ShellIcons;

struct Row {
    int number;
    F feature;
    QString labelKey;
    QString icon;
    std::optional<UserAction> action;
    DrawerOpen open;
    QString route;
    bool longPress;
    docdb::Map extraArgs = {};
};
}  // namespace

std::vector<DrawerEntry> buildMenuItems(const std::optional<Boutique>& shop) {
    const std::optional<Boutique> context = DrawerMenuConfig::contextBoutique(shop);
    const auto user = ShellSession::user();
    const DrawerMenuConfig::MenuMode mode = DrawerMenuConfig::menuMode();
    const bool preparation = mode.preparation;
    const bool ordersWording = mode.ordersWording();
    const bool serveur = user && user->isServeur();
    const auto S = [](const char* key) { return QString::fromLatin1(key); };

    const std::vector<Row> rows = {
        {1, F::dashboard, S("dashboard"), I::dashboard, std::nullopt, DrawerOpen::replaceWithDashboard, R::dashboard, false},
        {2, F::cashRegister, preparation ? S("preparation") : S("cash_register"), I::cashRegister, A::accederAuPanier,
         DrawerOpen::cashRegister, R::boutiqueSale, true},
        {3, F::orders, ordersWording ? S("orders") : S("invoices"), I::invoices, A::consulterLesVentes,
         DrawerOpen::pushForShop, R::commandes, true, {{QStringLiteral("pro_format"), false}}},
        {4, F::proforma, S("proforma_invoices"), I::proforma, A::consulterLesVentes, DrawerOpen::pushForShop, R::commandes,
         true, {{QStringLiteral("pro_format"), true}}},
        {5, F::hrModule, S("hr_module"), I::hr, A::consulterLesEmployes, DrawerOpen::pushForShop, R::rhDashboard, true},
        {6, F::immoModule, S("immo"), I::immo, A::consulterBiensImmobiliers, DrawerOpen::pushForShop, R::immobilierDashboard, true},
        {7, F::camionsModule, S("camions_module"), I::camions, A::consulterCamions, DrawerOpen::pushForShop, R::camionsDashboard, true},
        {8, F::cashMovement, S("cash_movement"), I::expenses, A::voirDepenses, DrawerOpen::pushForShop, R::depenses, true},
        {9, F::clients, S("clients"), I::clients, A::consulterLesClients, DrawerOpen::pushForShop, R::clients, true},
        {10, F::coupons, S("coupons"), I::coupons, A::consulterLesVentes, DrawerOpen::pushForShop, R::coupons, true},
        {11, F::categories, S("categories"), I::categories, A::consulterLesCategories, DrawerOpen::pushForShop, R::categories, true},
        {12, F::articles, S("articles"), I::articles, A::consulterLesProduits, DrawerOpen::pushForShop, R::produits, true},
        {13, F::inventory, S("inventory"), I::inventory, A::voirInventaire, DrawerOpen::pushForShop, R::inventaires, true},
        {14, F::warehouses, S("warehouses"), I::warehouses, A::voirStockEntrepot, DrawerOpen::pushForShop, R::entrepots, true},
        {15, F::suppliers, S("suppliers"), I::suppliers, A::voirFournisseur, DrawerOpen::pushForShop, R::fournisseurs, true},
        {16, F::purchaseOrders, S("purchase_orders"), I::purchaseOrders, A::voirBonCommande, DrawerOpen::pushForShop,
         R::bonsCommande, true},
        {17, F::stockMovement, S("stock_movement"), I::stockMovement, A::consulterLesMouvements, DrawerOpen::push,
         R::mouvementsStock, false},
        {18, F::vitrineModule, S("ma_vitrine_hub_title"), I::vitrine, std::nullopt, DrawerOpen::pushForShop, R::maVitrine, false},
        {19, F::boutiqueDjomy, S("boutique_djomy_menu"), I::djomy, std::nullopt, DrawerOpen::pushForShop, R::boutiqueDjomy, false},
        {20, F::shops, S("shops"), I::shops, A::consulterLesPointsDeVente, DrawerOpen::push, R::boutiques, false},
        {0, F::dashboard, QString(), QString(), std::nullopt, DrawerOpen::divider, QString(), false},
        {21, F::kitchenDisplay, S("kitchen_display_menu"), I::kitchen, A::accederEcranCuisine, DrawerOpen::push,
         R::kitchenDisplay, false},
        {22, F::printers, S("printers"), I::printers, A::imprimante, DrawerOpen::push, R::parametres, false,
         {{QStringLiteral("tab"), QStringLiteral("printers")}}},
        {23, F::myAccount, S("my_account"), I::myAccount, std::nullopt, DrawerOpen::push, R::profil, false},
        {24, F::logout, S("logout"), I::logout, std::nullopt, DrawerOpen::logout, QString(), false},
    };

    std::vector<DrawerEntry> out;
    for (const Row& row : rows) {
        if (row.open == DrawerOpen::divider) {
            // The dashboard entry always precedes it, so the list is never empty here.
            if (!out.empty()) out.push_back(DrawerEntry{0, row.feature, {}, {}, std::nullopt, true, DrawerOpen::divider, {}, {}, false});
            continue;
        }
        if (!DrawerMenuConfig::isFeatureEnabled(row.feature, context)) continue;
        if (row.number == 4 && (preparation || serveur)) continue;
        DrawerEntry e;
        e.number = row.number;
        e.feature = row.feature;
        e.labelKey = row.labelKey;
        e.icon = row.icon;
        e.action = row.action;
        e.permitted = !row.action || (user && user->can(*row.action));
        e.open = row.open;
        e.route = row.route;
        e.extraArgs = row.extraArgs;
        e.longPress = row.longPress;
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<DrawerEntry> shownEntries(const std::vector<DrawerEntry>& entries) {
    std::vector<DrawerEntry> out;
    for (const DrawerEntry& e : entries)
        if (e.permitted) out.push_back(e);
    return out;
}

}  // namespace DrawerMenuBuilder
