#pragma once

#include "docdb/value.h"
#include "session/boutique.h"

#include <optional>

// One value per drawer entry, and five that have no entry.
enum class DrawerMenuFeature {
    dashboard,
    cashRegister,
    orders,
    proforma,
    hrModule,
    immoModule,
    camionsModule,
    cashMovement,
    clients,
    coupons,
    categories,
    articles,
    inventory,
    warehouses,
    suppliers,
    purchaseOrders,
    stockMovement,
    vitrineModule,
    boutiqueDjomy,
    shops,
    kitchenDisplay,
    printers,
    myAccount,
    logout,
    companies,
    reseauModule,
    customerDisplay,
    globalConfig,
    djomyPaymentsMonitor,
};

// Which drawer entries and business modules are switched on, and which shop is current when a
// screen was given none. Synchronous and local: every answer is computed afresh from the
// session user, the given shop and the local store (nothing is cached, nothing throws). A null
// session: nobody is signed in on the device.
struct SessionServices;

namespace DrawerMenuConfig {

bool isFeatureEnabled(const SessionServices* session, DrawerMenuFeature feature, const std::optional<Boutique>& shop = std::nullopt);
// The override, else the session user's shop, else the shop of the last cash session.
std::optional<Boutique> contextBoutique(const SessionServices* session, const std::optional<Boutique>& override = std::nullopt);

bool isRhModuleEnabled(const SessionServices* session, const std::optional<Boutique>& shop = std::nullopt);
bool isImmoModuleEnabled(const SessionServices* session, const std::optional<Boutique>& shop = std::nullopt);
bool isCamionsModuleEnabled(const SessionServices* session, const std::optional<Boutique>& shop = std::nullopt);
bool isReseauModuleEnabled(const SessionServices* session, const std::optional<Boutique>& shop = std::nullopt);
bool isProductAiModuleEnabled(const SessionServices* session, const std::optional<Boutique>& shop = std::nullopt);

// For callers holding their own enterprise map (the roles editor); no map: off.
bool entrepriseModuleRhEnabledFor(const std::optional<docdb::Map>& entreprise);
bool entrepriseModuleImmoEnabledFor(const std::optional<docdb::Map>& entreprise);
bool entrepriseModuleReseauEnabledFor(const std::optional<docdb::Map>& entreprise);
bool entrepriseModuleCamionsEnabledFor(const std::optional<docdb::Map>& entreprise);
bool entrepriseModuleProductAiEnabledFor(const std::optional<docdb::Map>& entreprise);
bool entrepriseModuleVitrineEnabledFor(const docdb::Map& entreprise);

// "mode_preparation" of the session user's own enterprise map (not the resolved one).
bool isPreparationMode(const SessionServices* session);

// What the kind of business changes in the menus: every drawer, bottom bar and placeholder
// takes its wording and its kitchen entry from this one reading.
struct MenuMode {
    bool preparation = false;  // isPreparationMode
    bool restaurant = false;   // the session's restaurant context
    // "orders" in place of "invoices"
    bool ordersWording() const { return preparation || restaurant; }
    bool operator==(const MenuMode&) const = default;
};
MenuMode menuMode(const SessionServices* session);

// The session user's enterprise map with the module switches of the shop's enterprise copy
// laid over it; none when empty.
std::optional<docdb::Map> resolvedEntrepriseMap(const SessionServices* session, const std::optional<Boutique>& shop = std::nullopt);

}  // namespace DrawerMenuConfig
