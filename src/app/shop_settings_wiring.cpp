#include "app/shop_settings_wiring.h"

#include "app/app_context.h"
#include "catalogue/produit_image_loader.h"
#include "cash/caisse.h"
#include "cash/cash_device.h"
#include "foundation/local_keys.h"
#include "orders/local_panier.h"
#include "platform/key_value_store.h"
#include "platform/deployment_settings.h"
#include "platform/meta_settings.h"
#include "session/session_user_source.h"
#include "platform/auth_service.h"
#include "storefront/storefront_domain_service.h"
#include "shop_admin/boutique_admin_service.h"
#include "currency_archive/currency_change_archive_service.h"
#include "currency_archive/ui/currency_archive_screens.h"
#include "currency_archive/ui/currency_change_dialogs.h"
#include "shop_admin/shop_settings_service.h"
#include "shop_admin/produit_copy_service.h"
#include "shop_admin/ui/boutique_routes.h"
#include "shop_admin/ui/config_boutique_routes.h"
#include "shell/shell_icons.h"
#include "shell/shell_routes.h"
#include "shop_admin/ui/shop_settings_routes.h"

#include <QApplication>

#include <memory>

ShopSettingsWiring::ShopSettingsWiring() = default;
ShopSettingsWiring::~ShopSettingsWiring() = default;

ShopSettingsService& wireShopSettings(const AppContext& ctx, const CashDevice& till, ShopSettingsWiring& wiring) {
    // What uses the settings service goes before it.
    wiring.admin.reset();
    wiring.copy.reset();
    wiring.service.reset();
    platform::KeyValueStore* store = &ctx.store;
    const SessionUserSource* session = &ctx.session;
    // What a currency change leaves behind on this device: the user's cart, the order he was
    // editing and his cash session, all counted in the old currency.
    const auto clearLocalWork = [store, session, till] {
        if (const auto user = session->user()) {
            LocalPanier::vider(*store, user->id);
            store->remove(LocalKeys::editingCommande(user->id));
        }
        Caisse::clearLocalSession(till);
    };
    wiring.archive = std::make_unique<CurrencyChangeArchiveService>(
        CurrencyArchiveSources{ctx.db, ctx.guard, ctx.store, ctx.clock, ctx.session, clearLocalWork});
    wiring.dialogs = std::make_unique<CurrencyChangeDialogs>();
    wiring.service = std::make_unique<ShopSettingsService>(ctx.sessionServices, ctx.session, ctx.callable, *wiring.archive);
    ShopSettingsService* service = wiring.service.get();
    CurrencyArchiveDialogs* dialogs = wiring.dialogs.get();
    const QString metaGraphHost = ctx.settings.value(platform::Setting::metaGraphApiHost);
    registerShopSettingsRoutes({*service, *dialogs, ctx.guard, metaGraphHost, ctx.toasts, ctx.picker});
    // The archive hub, which the configuration hub's finance tile opens for its shop.
    registerCurrencyArchiveRoutes(*wiring.archive);
    // The configuration hub of a shop, a page of its own and the pane of the shops page.
    wiring.copy = std::make_unique<ProduitCopyService>(ctx.session, ctx.db, ctx.guard);
    wiring.domains = std::make_unique<StorefrontDomainService>(ctx.callable, ctx.http, ctx.clock, ctx.db, ctx.settings);
    const ConfigBoutiqueActions hub{{*service, *dialogs, ctx.guard, metaGraphHost, ctx.toasts, ctx.picker}, *wiring.copy};
    registerConfigBoutiqueRoutes(hub, *session);
    // The shops page writes through the shop service: the rights there, and the account's own
    // password checked again before a deletion.
    platform::AuthService* auth = &ctx.auth;
    wiring.admin = std::make_unique<BoutiqueAdminService>(*session, *service, [auth](QString password) -> QCoro::Task<void> {
        QCoro::Task<void> checking = auth->reauthenticate(std::move(password));
        co_await checking;
    });
    ProduitImageLoader* images = &ctx.images;
    BoutiqueAdminService* admin = wiring.admin.get();
    FilePicker* picker = &ctx.picker;
    registerBoutiqueRoutes([session, store, service, admin, hub, picker, images] {
        return BoutiquePageSources{*session, *store, *service, *admin, hub, *picker, images};
    });
    return *service;
}

ScreensFace shopSettingsScreens(const AppContext& ctx, const CashDevice& till, ShopSettingsWiring& wiring) {
    return {QStringLiteral("shop_admin"),
            [&ctx, till, &wiring] { wireShopSettings(ctx, till, wiring); },
            {{20, DrawerMenuFeature::shops, {QStringLiteral("shops")}, ShellIcons::shops, UserAction::consulterLesPointsDeVente,
              DrawerOpen::push, ModuleRoutes::boutiques, false}},
            {}};
}
