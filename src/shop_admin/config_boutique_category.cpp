/*
 * Builds the tiles of a shop's configuration hub from the user's rights and the kind of shop.
 * buildCategories puts the online category first when there is one, then team, messaging, finance
 * and shop settings, and each tile carries a closure that hands its own action to the caller's
 * run. The quick actions are a filtered copy of the online category's tiles, so they follow the
 * same rights. Callers get tiles and categories in the order they are pushed here, and the index
 * helpers count in that order.
 */
#include "shop_admin/config_boutique_category.h"

#include "session/utilisateur.h"

#include <algorithm>

namespace {
using Run = std::function<void(HubAction)>;

// The closure holds its own copy of run, so the tile still works once the caller's reference is
// gone. An empty run gives a tile that does nothing, where calling it unchecked would throw
// std::bad_function_call.
ConfigBoutiqueTile tile(HubAction a, const char* icon, const char* title, const Run& run, const char* subtitle = "") {
    return {a, QString::fromLatin1(icon), QString::fromLatin1(title), QString::fromLatin1(subtitle), [run, a] {
                if (run) run(a);
            }};
}

// Either right is enough: a user who may only consult gets the same tiles as one who may manage.
bool storefront(const Utilisateur& u, const RolePermissions& roles) { return u.can(UserAction::consulterSiteVitrine, roles) || u.can(UserAction::gererSiteVitrine, roles); }
bool social(const Utilisateur& u, const RolePermissions& roles) { return u.can(UserAction::consulterReseaux, roles) || u.can(UserAction::gererReseaux, roles); }
}  // namespace

namespace BoutiqueOnlineConfig {

std::optional<ConfigBoutiqueCategory> buildBoutiqueOnlineCategory(const Utilisateur& user, const RolePermissions& roles, const Run& run) {
    // With neither right there is no category at all, so a returned one has tiles: four for
    // storefront rights alone, two for social rights alone, six for both.
    if (!storefront(user, roles) && !social(user, roles)) return std::nullopt;
    ConfigBoutiqueCategory c{categoryId, QStringLiteral("config_section_vitrine_meta"),
                             QStringLiteral("config_section_vitrine_meta_subtitle"), QStringLiteral("storefront"), {}};
    if (storefront(user, roles)) {
        c.tiles.push_back(tile(HubAction::maVitrine, "storefront", "ma_vitrine_hub_title", run, "ma_vitrine_hub_subtitle"));
        c.tiles.push_back(tile(HubAction::publicWebsite, "tune", "public_website_settings", run, "config_tile_site_web_subtitle"));
        c.tiles.push_back(tile(HubAction::publishProducts, "file_upload", "storefront_publish_products", run,
                               "config_tile_publish_subtitle"));
        c.tiles.push_back(tile(HubAction::enterpriseWebsite, "apartment", "public_enterprise_website_settings", run,
                               "config_tile_entreprise_subtitle"));
    }
    if (social(user, roles)) {
        c.tiles.push_back(tile(HubAction::socialMeta, "share", "social_hub_menu_meta", run, "config_tile_meta_subtitle"));
        c.tiles.push_back(tile(HubAction::socialPresence, "campaign", "social_presence_menu", run, "config_tile_social_subtitle"));
    }
    return c;
}

std::vector<ConfigBoutiqueTile> buildBoutiqueOnlineQuickActions(const Utilisateur& user, const RolePermissions& roles, const Run& run) {
    std::vector<ConfigBoutiqueTile> out;
    // Rights are not tested again here. Both rights give four tiles, storefront rights alone
    // three, social rights alone just socialMeta, and without a category the list stays empty.
    if (const auto c = buildBoutiqueOnlineCategory(user, roles, run))
        for (const ConfigBoutiqueTile& t : c->tiles)
            if (t.action == HubAction::maVitrine || t.action == HubAction::publicWebsite ||
                t.action == HubAction::publishProducts || t.action == HubAction::socialMeta)
                out.push_back(t);
    return out;
}

int onlineHubCategoryIndex(const std::vector<ConfigBoutiqueCategory>& categories) {
    // The categories built here without an id hold an empty optional, which equals no string, so
    // they cannot match. 0 is the answer both when the online category comes first and when there
    // is none.
    for (size_t i = 0; i < categories.size(); ++i)
        if (categories[i].id == categoryId) return int(i);
    return 0;
}

}  // namespace BoutiqueOnlineConfig

namespace ConfigBoutiqueHub {

std::vector<ConfigBoutiqueCategory> buildCategories(const Boutique& shop, const Utilisateur& user, const RolePermissions& roles, const Run& run) {
    std::vector<ConfigBoutiqueCategory> out;
    if (auto online = BoutiqueOnlineConfig::buildBoutiqueOnlineCategory(user, roles, run)) out.push_back(std::move(*online));

    ConfigBoutiqueCategory team{std::nullopt, QStringLiteral("config_section_team"), {}, QStringLiteral("group"), {}};
    team.tiles.push_back(tile(HubAction::users, "people", "users", run));
    // The users tile above needs no right, so the team category is never empty; only this tile
    // depends on one.
    if (user.can(UserAction::gererLesUtilisateurs, roles))
        team.tiles.push_back(tile(HubAction::rolesPermissions, "admin_panel_settings", "roles_permissions", run));
    out.push_back(std::move(team));

    ConfigBoutiqueCategory messaging{std::nullopt, QStringLiteral("config_section_messaging"), {}, QStringLiteral("chat"), {}};
    messaging.tiles.push_back(tile(HubAction::smsSettings, "sms", "nimba_sms_settings", run));
    messaging.tiles.push_back(tile(HubAction::whatsappSettings, "chat", "whatsapp_api_settings", run));
    out.push_back(std::move(messaging));

    ConfigBoutiqueCategory finance{std::nullopt, QStringLiteral("config_section_finance"), {}, QStringLiteral("account_balance"), {}};
    finance.tiles.push_back(tile(HubAction::djomySettings, "payments", "djomy_settings", run));
    finance.tiles.push_back(tile(HubAction::currencySettings, "currency_exchange", "currency_exchange_settings", run));
    finance.tiles.push_back(tile(HubAction::currencyArchives, "history", "currency_archives_title", run));
    finance.tiles.push_back(tile(HubAction::bankInformation, "account_balance", "bank_information", run));
    finance.tiles.push_back(tile(HubAction::invoiceFooter, "inventory", "invoice_footer_signature", run));
    out.push_back(std::move(finance));

    ConfigBoutiqueCategory settings{std::nullopt, QStringLiteral("config_section_shop"), {}, QStringLiteral("tune"), {}};
    // A hospitality shop gets these two ahead of the common tiles, four in all against two
    // elsewhere.
    if (shop.isHospitality()) {
        settings.tiles.push_back(tile(HubAction::sectionsTables, "restaurant", "sections_tables_settings", run));
        settings.tiles.push_back(tile(HubAction::reservations, "event", "reservations", run));
    }
    settings.tiles.push_back(tile(HubAction::otherSettings, "settings", "other_settings", run));
    settings.tiles.push_back(tile(HubAction::copyProducts, "content_copy", "copy_categories_products", run));
    out.push_back(std::move(settings));
    return out;
}

// The count is tested first because std::clamp is undefined when its upper bound is below the
// lower, as -1 would be for an empty list. With five categories, 7 becomes 4 and -2 becomes 0.
int clampedIndex(int initial, int count) { return count <= 0 ? 0 : std::clamp(initial, 0, count - 1); }

}  // namespace ConfigBoutiqueHub
