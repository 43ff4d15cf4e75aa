/*
 * Lists the module routes and converts between a shop and the argument map a route carries.
 * forShop writes the shop's JSON form under the key that shopOf reads back, so the two must change
 * together.
 */
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"

#include "foundation/record_fields.h"
#include "session/boutique_keys.h"

#include <exception>

namespace ModuleRoutes {
const QStringList& all() {
    // Built on the first call and shared afterwards. A new module route must be added here by
    // hand, as nothing derives the list from the constants.
    static const QStringList routes = {boutiqueSale, commandes,    rhDashboard,     immobilierDashboard, camionsDashboard,
                                       depenses,     clients,      coupons,         categories,          produits,
                                       inventaires,  entrepots,    fournisseurs,    bonsCommande,        mouvementsStock,
                                       maVitrine,    boutiqueDjomy, boutiques,      kitchenDisplay,      parametres,
                                       profil,       utilisateurs, rolePermissions, typeMouvementCash,   retourDefectueux,
                                       smsCampaign,  transferts,   metaApiSetup,    currencyArchives,    sectionsTables,
                                       reservations, siteWebSettings, storefrontPublish, entrepriseSiteWeb, socialPresence};
    return routes;
}
}  // namespace ModuleRoutes

namespace ModuleArgs {
docdb::Map forShop(const Boutique& shop, bool withDrawer) {
    docdb::Map args;
    args.insert(boutique, shop.toJson());
    // Qualified because the parameter of the same name hides the key; unqualified, the bool itself
    // would be passed as the key.
    args.insert(ModuleArgs::withDrawer, withDrawer);
    return args;
}

docdb::Map forSellingEntry(const Boutique& shop, bool fromBottom, const std::optional<docdb::Map>& commande,
                           bool remboursement, const std::optional<docdb::Map>& commandeBrouillon) {
    docdb::Map args = forShop(shop);
    args.insert(ModuleArgs::fromBottom, fromBottom);
    if (commande) args.insert(ModuleArgs::commande, *commande);
    // Written only when true, so the map of an ordinary sale has no such key.
    if (remboursement) args.insert(ModuleArgs::remboursement, true);
    if (commandeBrouillon) args.insert(ModuleArgs::commandeBrouillon, *commandeBrouillon);
    return args;
}

std::optional<Boutique> shopOf(const docdb::Map& args) {
    const docdb::Value v = args.value(boutique);
    if (!v.isMap()) return std::nullopt;
    try {
        // An id with no text form becomes an empty one rather than a refusal; only an exception
        // leads to no shop here.
        return Boutique::fromJson(records::textForm(v.toMap().value(BoutiqueKeys::id)).value_or(QString()), v.toMap());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
}  // namespace ModuleArgs
