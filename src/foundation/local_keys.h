#pragma once

#include <QString>

// Every key of the local key-value store, in one table. A key followed by "_" takes a suffix
// (a user, shop or enterprise id); use the helper functions for those.
namespace LocalKeys {

// Session
inline const QString connected = QStringLiteral("connected");  // bool
inline const QString user = QStringLiteral("user");            // JSON text of the user record
inline const QString boutiques = QStringLiteral("boutiques");  // list of JSON texts
inline const QString favoris = QStringLiteral("favoris");      // map
inline const QString locale = QStringLiteral("locale");        // "fr_FR" (default) or "en_US"
// The sign-in domain the back end answered: a map of "server" (its API address) and "domain".
inline const QString signInEmailDomain = QStringLiteral("sign_in_email_domain");
namespace SignInEmailDomain {
inline const QString server = QStringLiteral("server");
inline const QString domain = QStringLiteral("domain");
}  // namespace SignInEmailDomain

// Selling
inline QString panier(const QString& userId) { return QStringLiteral("panier_") + userId; }
inline QString editingCommande(const QString& userId) { return QStringLiteral("editing_commande_") + userId; }
// The order being edited, under editingCommande: its shop, whether it is a refund, the order.
namespace EditingCommande {
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString remboursement = QStringLiteral("remboursement");
inline const QString commande = QStringLiteral("commande");
}  // namespace EditingCommande
inline const QString caisse = QStringLiteral("caisse");
inline const QString caisseDate = QStringLiteral("caisse_date");
inline const QString caisseBoutiqueId = QStringLiteral("caisse_boutique_id");
inline const QString caisseUser = QStringLiteral("caisse_user");
inline const QString caisseInitial = QStringLiteral("caisse_initial");
inline const QString caisseOpenedAt = QStringLiteral("caisse_opened_at");
inline const QString lastCaisse = QStringLiteral("last_caisse");
// The till's slot in a shop's order numbers (int) and where its numbering stands (map of
// "second" and "count"; see OrderNumbers).
// The currency-change archive of a shop that is running or failed on this device, to resume.
inline QString currencyArchivePending(const QString& boutiqueId) { return QStringLiteral("currency_archive_pending_") + boutiqueId; }
inline QString tillSlot(const QString& boutiqueId) { return QStringLiteral("till_slot_") + boutiqueId; }
// -1 in tillSlot: every slot of the shop was given, the till numbers as one without.
// Until when the till does not ask the server for its slot again (ms since the epoch): while
// an ask runs, and for a short pause after one failed.
inline QString tillSlotNextAsk(const QString& boutiqueId) { return QStringLiteral("till_slot_next_ask_") + boutiqueId; }
// The device's own number in the order numbers it gives before it has a slot (int).
inline const QString deviceNumber = QStringLiteral("device_number");
inline const QString orderNumberStand = QStringLiteral("order_number_stand");
inline QString offlineProducts(const QString& boutiqueId) { return QStringLiteral("offline_products_") + boutiqueId; }
inline QString offlineProductsAt(const QString& boutiqueId) { return offlineProducts(boutiqueId) + QStringLiteral("_at"); }

// Devices
inline const QString viewTypeProduit = QStringLiteral("viewTypeProduit");  // "grid", "table" or "list"
inline const QString viewTypeEntrepot = QStringLiteral("viewTypeEntrepot");            // "grid" or "table"
// The shops page's; an absent key is the table.
inline const QString viewTypeBoutique = QStringLiteral("viewTypeBoutique");            // "grid" or "table"
// The product list page's; not the selling screen's viewTypeProduit.
inline const QString viewTypeArticle = QStringLiteral("viewTypeArticle");              // "grid" or "table"
// The customer list page's.
inline const QString viewTypeClient = QStringLiteral("viewTypeClient");                // "grid" or "table"
inline const QString viewTypeCategorie = QStringLiteral("viewTypeCategorie");          // "grid" or "table"
inline const QString viewTypeEntrepotStock = QStringLiteral("viewTypeEntrepotStock");  // "grid" or "table"
// The HR employees page's.
inline const QString viewTypeRhEmployes = QStringLiteral("viewTypeRhEmployes");      // "grid" or "table"
// The HR time entries page's.
inline const QString viewTypeRhPointages = QStringLiteral("viewTypeRhPointages");    // "grid" or "table"
// The HR employment contracts page's.
inline const QString viewTypeRhContrats = QStringLiteral("viewTypeRhContrats");      // "grid" or "table"
// The HR absences, leave and bonuses pages'.
inline const QString viewTypeRhAbsences = QStringLiteral("viewTypeRhAbsences");      // "grid" or "table"
inline const QString viewTypeRhConges = QStringLiteral("viewTypeRhConges");          // "grid" or "table"
inline const QString viewTypeRhPrimes = QStringLiteral("viewTypeRhPrimes");          // "grid" or "table"
// The real-estate pages': properties, a building's units, actors, leases, payments, alerts.
inline const QString viewTypeImmoBiens = QStringLiteral("viewTypeImmoBiens");                // "grid" or "table"
inline const QString viewTypeImmoUnites = QStringLiteral("viewTypeImmoUnites");              // "grid" or "table"
inline const QString viewTypeImmoActeurs = QStringLiteral("viewTypeImmoActeurs");            // "grid" or "table"
inline const QString viewTypeImmoContrats = QStringLiteral("viewTypeImmoContrats");          // "grid" or "table"
inline const QString viewTypeImmoTransactions = QStringLiteral("viewTypeImmoTransactions");  // "grid" or "table"
inline const QString viewTypeImmoAlertes = QStringLiteral("viewTypeImmoAlertes");            // "grid" or "table"
inline const QString printer = QStringLiteral("printer");
inline const QString printerStations = QStringLiteral("printer_stations");
inline const QString printerAutoPrintSettings = QStringLiteral("printer_auto_print_settings");
// The scanners tab's preferences: the JSON text of BarcodeScannerSettings.
inline const QString barcodeScannerSettings = QStringLiteral("barcode_scanner_settings");
// The remote customer display: the current session's id and its shop's id (texts), and each
// shop's pairing code (six digits).
inline const QString customerDisplaySessionId = QStringLiteral("customer_display_session_id");
inline const QString customerDisplaySessionIdBoutique = QStringLiteral("customer_display_session_id_boutique");
inline QString customerDisplayPairingCode(const QString& boutiqueId) {
    return QStringLiteral("customer_display_pairing_code_") + boutiqueId;
}

// Work state
inline QString rolesPermissionsCache(const QString& entrepriseId) { return QStringLiteral("roles_permissions_cache_") + entrepriseId; }
inline QString rolesPermissionsVersion(const QString& entrepriseId) { return QStringLiteral("roles_permissions_version_") + entrepriseId; }
// Map: "boutiques" (shop ids done), "updatedAt" (ms), "complete" (bool) of the order-statistics back-fill.
inline QString migrationCmdStatsDenorm(const QString& entrepriseId) { return QStringLiteral("migration_cmd_stats_denorm_v1_") + entrepriseId; }
namespace MigrationCmdStatsDenorm {
inline const QString boutiques = QStringLiteral("boutiques");
inline const QString updatedAt = QStringLiteral("updatedAt");
inline const QString complete = QStringLiteral("complete");
}  // namespace MigrationCmdStatsDenorm

// The credit reminders hidden on this device for the rest of a day: a map of "day" (yyyymmdd)
// and "ids" (the orders' ids); a map of another day counts as none.
inline QString creditRemindersIgnored(const QString& boutiqueId) { return QStringLiteral("credit_reminders_ignored_") + boutiqueId; }
namespace CreditRemindersIgnored {
inline const QString day = QStringLiteral("day");
inline const QString ids = QStringLiteral("ids");
}  // namespace CreditRemindersIgnored

// The product assistant's jobs an editor still has to apply: a list of maps {"jobId",
// "boutiqueId", "produitId" (null for a new product), "createdAt" (ms)}, newest first.
inline const QString productAiPendingJobs = QStringLiteral("product_ai_pending_jobs");

// Product editors left with unsaved changes: a map from "<shop id>/<product id>" ("new" for a
// product not yet made) to the form as it was left (texts, switches, type, category, barcodes).
inline const QString productEditorDrafts = QStringLiteral("product_editor_drafts");

// Counts left waiting on the device: a list of JSON texts, one inventory map each with its own
// "offline_timestamp"; only read, replayed and emptied.
inline const QString pendingInventaires = QStringLiteral("pending_inventaires");

// Suppliers' currencies: the last rate per shop and currency (a real), the last foreign currency
inline QString fournisseurTaux(const QString& boutiqueId, const QString& devise) {
    return QStringLiteral("fournisseur_taux_") + boutiqueId + QLatin1Char('_') + devise;
}
inline QString fournisseurDerniereDevise(const QString& boutiqueId) { return QStringLiteral("fournisseur_derniere_devise_") + boutiqueId; }

// The go-live wizard of a shop's storefront on this device: the step to resume at (0..4), whether
// it was finished (bool), the intent chosen at its first step (text).
inline QString miseEnLigneStep(const QString& boutiqueId) { return QStringLiteral("mise_en_ligne_step_") + boutiqueId; }
inline QString miseEnLigneCompleted(const QString& boutiqueId) { return QStringLiteral("mise_en_ligne_completed_") + boutiqueId; }
inline QString miseEnLigneIntent(const QString& boutiqueId) { return QStringLiteral("mise_en_ligne_intent_") + boutiqueId; }

// The shop's sharing from this device: the shop link shared (bool, never set back), the products
// shared (a map from product id to the ISO-8601 local time of the last share), and the last
// published-products count (an integer).
inline QString socialShopShared(const QString& boutiqueId) { return QStringLiteral("social_shop_shared_") + boutiqueId; }
inline QString socialProductsShared(const QString& boutiqueId) { return QStringLiteral("social_products_shared_") + boutiqueId; }
inline QString vitrinePublishedCount(const QString& boutiqueId) { return QStringLiteral("vitrine_published_count_") + boutiqueId; }


// The product publishing page's layout on this device, for every shop: "grid" or "list".
inline const QString storefrontPublishProductLayout = QStringLiteral("storefront_publish_product_layout");

}  // namespace LocalKeys
