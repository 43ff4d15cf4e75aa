#pragma once

#include "docdb/value.h"
#include "foundation/navigator.h"
#include "session/boutique.h"

#include <QString>

#include <optional>

// Every screen the navigation shell opens, by route name. The shell opens screens only through
// these names; the areas that build the pages register them under the same names.
namespace ModuleRoutes {
inline const QString dashboard = ShellRoutes::dashboard;                             // no arguments
inline const QString boutiqueSale = QStringLiteral("boutique_sale");                 // shop, from_bottom
inline const QString commandes = QStringLiteral("commandes");                        // shop, with_drawer, pro_format, commande_id, open_restaurant_orders, archive_id, archive_devise
inline const QString rhDashboard = QStringLiteral("rh_dashboard");                   // shop
inline const QString immobilierDashboard = QStringLiteral("immobilier_dashboard");   // shop
inline const QString camionsDashboard = QStringLiteral("camions_dashboard");         // shop
inline const QString depenses = QStringLiteral("depenses");                          // shop, with_drawer, archive_id, archive_devise
inline const QString typeMouvementCash = QStringLiteral("type_mouvement_cash");      // shop
inline const QString clients = QStringLiteral("clients");                            // shop, with_drawer, archive_id, archive_devise
inline const QString coupons = QStringLiteral("coupons");                            // shop, with_drawer
inline const QString categories = QStringLiteral("categories");                      // shop, with_drawer
inline const QString produits = QStringLiteral("produits");                          // shop, with_drawer
inline const QString inventaires = QStringLiteral("inventaires");                    // shop
inline const QString transferts = QStringLiteral("transferts");                      // shop: shop-to-shop transfers
inline const QString entrepots = QStringLiteral("entrepots");                        // shop
inline const QString fournisseurs = QStringLiteral("fournisseurs");                  // shop
inline const QString bonsCommande = QStringLiteral("bons_commande");                 // shop
inline const QString mouvementsStock = QStringLiteral("mouvements_stock");           // no arguments
inline const QString maVitrine = QStringLiteral("ma_vitrine");                       // shop
inline const QString boutiqueDjomy = QStringLiteral("boutique_djomy");               // shop
inline const QString boutiques = QStringLiteral("boutiques");                        // no arguments
inline const QString utilisateurs = QStringLiteral("utilisateurs");                  // shop
inline const QString rolePermissions = QStringLiteral("role_permissions");           // shop
inline const QString kitchenDisplay = QStringLiteral("kitchen_display");             // no arguments
// Opened from the shop's configuration tiles, not from the drawer.
inline const QString sectionsTables = QStringLiteral("sections_tables");             // shop: the floor plan
inline const QString reservations = QStringLiteral("reservations");                  // shop
inline const QString parametres = QStringLiteral("parametres");                      // tab
inline const QString profil = QStringLiteral("profil");                              // no arguments
inline const QString retourDefectueux = QStringLiteral("retour_defectueux");         // shop, date_debut, date_fin
inline const QString smsCampaign = QStringLiteral("sms_campaign");                   // shop, with_drawer
// One supplier's page, opened from the directory, not from the drawer: not in all().
// A sheet over the order screen, not a module of the drawer: not in all().
inline const QString retourDefectueuxSheet = QStringLiteral("retour_defectueux_sheet");  // an order and its shop

// Every module route above, dashboard excluded (the application registers it).
const QStringList& all();
}  // namespace ModuleRoutes

// Names of the route arguments.
namespace ModuleArgs {
inline const QString boutique = QStringLiteral("boutique");        // map: the shop's embedded form
inline const QString withDrawer = QStringLiteral("with_drawer");   // bool: the page offers the side drawer
inline const QString proFormat = QStringLiteral("pro_format");     // bool: pro-forma invoices instead of sales
inline const QString commandeId = QStringLiteral("commande_id");   // text: an order to open
inline const QString tab = QStringLiteral("tab");                  // text: the settings tab
inline const QString fromBottom = QStringLiteral("from_bottom");   // bool: opened from the bottom bar
inline const QString commande = QStringLiteral("commande");                      // map: an order to edit
inline const QString commandeBrouillon = QStringLiteral("commande_brouillon");  // map: a draft to resume
inline const QString remboursement = QStringLiteral("remboursement");            // bool: a refund of commande
inline const QString openRestaurantOrders = QStringLiteral("open_restaurant_orders");  // bool: a restaurant's orders in progress
inline const QString archiveId = QStringLiteral("archive_id");          // text: a currency-change archive
inline const QString archiveDevise = QStringLiteral("archive_devise");  // text: that archive's old currency
inline const QString dateDebut = QStringLiteral("date_debut");          // date: a period's first day
inline const QString dateFin = QStringLiteral("date_fin");              // date: a period's last day

inline const QString printersTab = QStringLiteral("printers");

// The arguments of a screen for a shop.
docdb::Map forShop(const Boutique& shop, bool withDrawer = false);
// The selling entry's arguments: the shop and from_bottom, with the order, refund flag and
// draft only when given.
docdb::Map forSellingEntry(const Boutique& shop, bool fromBottom, const std::optional<docdb::Map>& commande,
                           bool remboursement, const std::optional<docdb::Map>& commandeBrouillon);
// The shop of a route's arguments; none when absent or unreadable.
std::optional<Boutique> shopOf(const docdb::Map& args);
}  // namespace ModuleArgs
