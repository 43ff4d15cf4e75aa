/*
 * Builds the services of one wiring, gathers the areas' screens into one list and opens their
 * routes in list order. registerAppRoutes first makes what several areas share (the till, the cash
 * flow, the displays, the sharing and Meta services), then hands it to the helpers of the unnamed
 * namespace, which pack it into each area's sources. The resulting faces fill the route table and
 * then go to the shell's menus, and the session hooks and the notifications' window side follow.
 * The wiring it returns owns objects that the routes only borrow.
 */
#include "app/app_routes.h"

#include "app/app_context.h"
#include "app/app_documents.h"
#include "app/app_immobilier_routes.h"
#include "pdf/pdf_printing.h"
#include "app/app_notification_ui.h"
#include "app/app_sale_write.h"
#include "app/catalogue_entry_routes.h"
#include "app/shop_settings_wiring.h"
#include "session/mise_en_ligne_progress_service.h"
#include "platform/deployment_settings.h"
#include "ui/desktop_browser_launcher.h"
#include "app/dorvik_pos.h"
#include "cash/currency_archive_keys.h"
#include "cash/currency_archive_support.h"
#include "cash/ui/historique_caisse_page.h"
#include "catalogue/editor/ui/produit_editor_page.h"
#include "catalogue/ui/barcode_wedge_filter.h"
#include "catalogue/ui/produit_cles_digitales_page.h"
#include "checkout/ui/checkout_ui.h"
#include "checkout/ui/djomy_sheets.h"
#include "customer_display/customer_display_live.h"
#include "customer_display/customer_display_service.h"
#include "customer_display/customer_display_session_service.h"
#include "customer_display/ui/customer_display_launcher.h"
#include "customer_display/ui/customer_display_settings_card.h"
#include "printing/ui/printing_screens.h"
#include "customers/ui/customers_screens.h"
#include "profile/ui/profile_screens.h"
#include "dashboard/ui/dashboard_screens.h"
#include "documents/ui/free_invoice_routes.h"
#include "expenses/ui/expenses_screens.h"
#include "hr/ui/hr_routes.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "notifications/boutique_fcm_service.h"
#include "notifications/ui/notifications_routes.h"
#include "order_management/order_stats_cache.h"
#include "order_management/ui/order_management_screens.h"
#include "order_trash/ui/order_trash_routes.h"
#include "mobile_money/ui/mobile_money_screens.h"
#include "orders/local_panier.h"
#include "restaurant/external_display_launcher.h"
#include "restaurant/kitchen_display_service.h"
#include "restaurant/ui/restaurant_screens.h"
#include "restaurant/ui/kitchen_display_settings_section.h"
#include "shell/shell_session.h"
#include "selling/selling_neighbours.h"
#include "selling/ui/selling_screens.h"
#include "selling/ui/selling_ui.h"
#include "platform/auth_service.h"
#include "platform/dorvik_shared_storage.h"
#include "session/auth_routes.h"
#include "session/callable_functions.h"
#include "session/local_session.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "session/sms_message.h"
#include "session/ui/auth_pages.h"
#include "session/ui/auth_scaffold.h"
#include "shell/drawer_menu_config.h"
#include "shell/screens_face.h"
#include "shell/ui/shell_screens.h"
#include "stock/ui/stock_screens.h"
#include "storefront/ui/boutique_livreurs_routes.h"
#include "trucks/ui/trucks_routes.h"
#include "suppliers/internet_probe.h"
#include "purchase_orders/ui/purchase_orders_screens.h"
#include "stock_control/ui/stock_control_screens.h"
#include "suppliers/ui/suppliers_screens.h"
#include "social/ui/qt_clipboard.h"
#include "social/ui/social_routes.h"
#include "storefront/storefront_domain_service.h"
#include "storefront/ui/storefront_routes.h"
#include "social/ui/desktop_share_seams.h"
#include "social/ui/social_services.h"
#include "meta/meta_services.h"
#include "meta/ui/meta_api_status_card.h"
#include "meta/ui/meta_routes.h"
#include "meta/ui/social_product_share_sheet.h"
#include "ui/route_table.h"
#include "ui/refused_writes_page.h"
#include "ui/toast_layer.h"
#include "users/ui/users_routes.h"

#include <QDir>
#include <QApplication>
#include <QGuiApplication>

// Both are defined here rather than in the header, which only forward-declares the members' types:
// unique_ptr needs the complete type to delete what it owns. Members die in reverse order of
// declaration, so metaUi_ goes before meta_, and meta_ before social_ and browser_, from which it
// was built. Reordering the fields in the header would change that.
AppWiring::AppWiring() = default;
AppWiring::~AppWiring() = default;

namespace {
// What the selling screen is given of the checkout, printing, the displays and SMS.
SellingNeighbours sellingNeighbours(const AppContext& ctx, const std::shared_ptr<CashRegisterFlow>& cash,
                                    std::shared_ptr<DisplayServices> displays) {
    SellingNeighbours n;
    n.checkout = windowCheckoutPorts(ctx.clock, ctx.toasts, cash);
    n.printing = appPrintingServices(appPrintSources(ctx), ctx.toasts);
    n.displays = std::move(displays);
    // The phone, the shop and the order come in by value, so the coroutine keeps its own copies
    // while the send is suspended. Only the session services are captured, by reference, and they
    // must outlive the selling screen.
    n.sms = [&session = ctx.sessionServices](QString phone, Boutique shop, docdb::Map commande) -> QCoro::Task<void> {
        co_await sendMessage(session, SmsPurposes::receipt, phone, QString(), shop, commande);
    };
    return n;
}

// A currency archive's rows of one subcollection, which the screens' archive modes read.
CurrencyArchiveSupport::RowsLoader archiveRowsOf(const AppContext& ctx, const QString& subcollection) {
    return CurrencyArchiveSupport::rowsOf(ctx.db, ctx.guard, subcollection);
}

// The order screens share the window's cached figures; a currency archive's orders come with
// the archive area.
CommandePageSources orderScreenSources(const AppContext& ctx, const CashDevice& till, const std::shared_ptr<CashRegisterFlow>& cash,
                                       std::shared_ptr<DisplayServices> displays) {
    // registerAppRoutes calls this once, so the order screens of a wiring have this one
    // OrderStatsCache between them; a second call would give its screens a separate set of
    // figures.
    CommandePageSources s{till, std::move(displays), std::make_shared<OrderStatsCache>(till.clock.get()), cash, {}, {}, {}};
    // The rows loader is made now and kept in the function, while the orders are read only when a
    // screen passes an archive id. The clock is held by reference and must outlive the screens.
    s.archive = [rows = archiveRowsOf(ctx, CurrencyArchiveKeys::ventesCredit), &clock = ctx.clock](QString archiveId) {
        return CurrencyArchiveSupport::loadCommandes(rows, std::move(archiveId), clock);
    };
    s.notifications = &ctx.notifications;
    s.images = &ctx.images;
    s.documents = CommandeDocumentPorts::defaults(appPrintSources(ctx), std::make_shared<UiApiFeedback>(ctx.toasts));
    s.writer = std::make_shared<const SaleWrite>(saleWriteOf(ctx));
    s.cashFlow = cash;
    // Bound to the push service now but run only when called: the order screens, like the
    // dashboard, start the current user's registration themselves.
    s.pushRegistration = [&push = ctx.push] { return push.initForCurrentUser(); };
    // The purpose is fixed with each sender: teamReport for a delivery plan here, receipt for a
    // sale in sellingNeighbours, dayReport for the profile's report. The callers pass only phones,
    // text and shop, so a new sender has to choose its purpose in the wiring.
    s.deliveryPlanSms = [&session = ctx.sessionServices](QStringList phones, QString message, Boutique shop) {
        return sendMessageTo(session, SmsPurposes::teamReport, std::move(phones), std::move(message), std::move(shop));
    };
    s.livreurLinks = StorefrontLivraisonAdmin::Links{ctx.settings.value(platform::Setting::storefrontPublicHost)};
    s.livreurSms = StorefrontLivraisonAdmin::defaultTexter(&ctx.sessionServices);
    return s;
}

// The writer factory copies the whole context instead of referring to it, because it may run after
// registerAppRoutes has returned, when the caller's AppContext may be gone. Each call wraps the
// given committer in a fresh sale writer; the other areas take a ready-made writer with the
// default committer.
SellingContext sellingContext(const AppContext& ctx, const CashDevice& till) {
    return SellingContext{ctx.db, ctx.store, ctx.clock, ctx.session, till,
                          [ctx](SaleWrite::Committer commit) { return saleWriteOf(ctx, std::move(commit)); }, ctx.images,
                          ctx.country, ctx.http};
}

CatalogueSources catalogueSources(const AppContext& ctx) {
    return CatalogueSources{ctx.db, ctx.store, ctx.clock, ctx.session, ctx.files, ctx.callable, ctx.guard, ctx.http};
}

// The printers page's cards of a restaurant's kitchen display and of the customer display.
std::vector<PrintersPageCard> printersCards(const std::shared_ptr<KitchenDisplayService>& kitchen,
                                            const platform::DorvikSharedStorage& shared, const AppContext& ctx,
                                            const std::shared_ptr<CustomerDisplaySessionService>& remote) {
    // Read from the settings once per wiring. The kitchen card keeps its own copy, so a changed
    // setting reaches it with the next wiring.
    const ExternalDisplayLauncher companion = ExternalDisplayLauncher::fromSettings(ctx.settings);
    // Both cards are functions, so the restaurant check here and the user's right below are tested
    // each time a card is asked for, not at wiring, when nobody may be signed in yet. Outside a
    // restaurant this one gives null. The card is made without a parent, so whoever asks for it
    // takes ownership.
    const PrintersPageCard kitchenCard = [kitchen, shared, companion, &toasts = ctx.toasts, session = &ctx.sessionServices]() -> QWidget* {
        if (!ShellSession::restaurantContext(session)) return nullptr;
        return new KitchenDisplaySettingsSection(kitchen, shared, companion, toasts);
    };
    // For whoever may change the settings: the display's options and the shop's pairing code.
    const PrintersPageCard displayCard = [shared, remote, &toasts = ctx.toasts, session = &ctx.sessionServices, &user = ctx.session]() -> QWidget* {
        // Without the right the card is null, as above. The shop is also read at this moment, so
        // the card belongs to the shop of the session when it is made.
        if (!user.can(UserAction::configurerLesParametres)) return nullptr;
        return new CustomerDisplaySettingsCard(shared, remote, ShellSession::contextShop(session), toasts);
    };
    return {kitchenCard, displayCard};
}

// Hands out a factory rather than the sources, and each call builds a fresh ProfilPageSources. The
// database handle is copied into it; the other services are held by reference, so they must
// outlive the profile pages and whatever keeps the two inner functions.
std::function<ProfilPageSources()> profileSources(const AppContext& ctx) {
    return [db = ctx.db, &session = ctx.session, &local = ctx.sessionServices, &store = ctx.store, &auth = ctx.auth, &guard = ctx.guard,
            &push = ctx.push] {
        return ProfilPageSources{db, session, auth, store, guard, [&push](OrderNotificationPrefs p) { return push.syncNotificationPrefs(p); },
                                 [&local] { return LocalSession::updateUserLocalData(local, false); }};
    };
}
// The kitchen's tickets and the customer display go through the shared files; the kitchen's
// one listener of this process ends with the session. The customer display opens on a second
// screen and follows the cart through the shared live file, and paired remote displays through
// the shop's session documents; the kitchen's tickets go through the same displays, which the
// order screens read too.
struct Displays {
    platform::DorvikSharedStorage shared;
    std::shared_ptr<KitchenDisplayService> kitchen;
    std::shared_ptr<CustomerDisplaySessionService> remote;
    std::shared_ptr<DisplayServices> window;
};

// Makes one set per wiring, in order of dependence: the shared storage serves the kitchen service
// and the customer feed, the remote sessions join that feed, and the launcher takes the feed and
// the kitchen service. The feed is missing from Displays because the launcher is its holder.
// Calling this again would make a second kitchen service beside the first, against the rule of one
// listener per process.
Displays displaysOf(const AppContext& ctx) {
    const auto shared = platform::DorvikSharedStorage::fromSettings(ctx.settings);
    auto kitchen = std::make_shared<KitchenDisplayService>(shared, ctx.db, ctx.guard, ctx.clock, ctx.session, ctx.store);
    KitchenDisplayService::stopAtSignOut(kitchen);
    auto remote = std::make_shared<CustomerDisplaySessionService>(
        ctx.db, ctx.guard, ctx.store, ctx.clock, ctx.session, CustomerDisplaySessionService::Backend{ctx.http, ctx.idToken});
    auto feed = std::make_shared<CustomerDisplayService>(shared, std::make_shared<CustomerDisplayLive>(shared, ctx.clock), ctx.store,
                                                         ctx.clock, remote);
    // qGuiApp is dereferenced here, so the GUI application must already exist when the routes are
    // registered.
    auto window = std::make_shared<CustomerDisplayWindowLauncher>(std::move(feed), *qGuiApp, ctx.clock, kitchen);
    return {shared, kitchen, remote, window};
}

// The landing page, its summaries cached for the window, the shop's notifications, and the
// customer display opened at launch when asked.
DashboardSources dashboardSources(const AppContext& ctx, std::shared_ptr<DisplayServices> displays) {
    // The summary cache is made inside the sources, so each wiring gets its own. The two functions
    // capture the session and the push service by reference and run only when the dashboard calls
    // them.
    DashboardSources s{ctx.db, ctx.clock, ctx.session, ctx.store, ctx.guard, std::make_shared<DashboardSummaryCache>(ctx.clock), std::move(displays),
                       [&session = ctx.session] { session.followUpdates(nullptr); }, [&push = ctx.push] { return push.initForCurrentUser(); }};
    s.notifications = &ctx.notifications;
    return s;
}

// The session's hooks into the window, the order figures' migration and the cart.
void installSessionHooks(const AppContext& ctx) {
    // A disabled account seen by a refresh ends on the sign-in page.
    LocalSession::setSignedOutHandler([] {
        // Goes through every top-level DorvikPos instead of stopping at the first, and does
        // nothing when there is none. The windows are looked up at each sign-out, so the handler
        // can be installed before a window exists and never keeps a pointer to one that has
        // closed.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* pos = qobject_cast<DorvikPos*>(w)) pos->replaceAll(AuthRoutes::login);
    });
    // Only orderStats is captured, by value, so a migration scheduled later does not depend on the
    // context object.
    LocalSession::setMigrationScheduler([orderStats = ctx.orderStats] { runOrderStatsMigration(orderStats); });
    // The cart reads the held session user rather than decoding the stored copy itself.
    LocalPanier::setUserIdProvider([store = &ctx.store] {
        // Looked up anew on each call, so the cart follows a change of user; with nobody signed in
        // the id is empty.
        const auto user = LocalSession::sessionUser(*store);
        return user ? user->id : QString();
    });
}

// The sign-in, the notifications, the catalogue's entries, the users and the checkout: the
// faces first in the drawer.
std::vector<ScreensFace> entryScreens(const AppContext& ctx, const CashDevice& till, const ExcelService& excel, DesktopBrowserLauncher& browser,
                                      BarcodeWedgeFilter* scanner) {
    // The functions written in this list capture ctx and till by reference: they are meant to run
    // inside registerAppRoutes, before those references end. Anything a page calls later must be
    // captured on its own, as the product editor's module check does with the address of the
    // session services.
    return {
        {QStringLiteral("session"), [&ctx] { registerSessionRoutes(AuthPageSources{ctx.clock, ctx.toasts, ctx.country, ctx.sessionServices}); }},
        {QStringLiteral("notifications"), [&ctx] { registerNotificationRoutes(ctx.notifications); }},
        {QStringLiteral("digital_products"), [&ctx] { registerDigitalProductRoutes(ctx.session, ctx.db, ctx.guard, ctx.toasts); }},
        {QStringLiteral("product_editor"),
         [&ctx, scanner] {
             // The module check receives the shop as an argument, so one registration serves
             // whichever shop the editor is working on.
             registerProductEditorRoutes(catalogueSources(ctx), ctx.images, ctx.toasts, ctx.picker,
                                         [session = &ctx.sessionServices](const Boutique& shop) { return DrawerMenuConfig::isProductAiModuleEnabled(session, shop); }, scanner);
         }},
        catalogueEntryScreens(ProduitPageSources{ctx.store, ctx.clock, ctx.session, ctx.db, ctx.images, ctx.guard, ctx.http}, excel,
                              CategoriePageSources{ctx.db, ctx.store, ctx.clock, ctx.session, ctx.http, browser,
                                                   ctx.settings.value(platform::Setting::imageSearchUrl), QDir::tempPath(), ctx.guard,
                                                   ctx.files, ctx.callable, ctx.settings, ctx.images, ctx.picker},
                              ctx.toasts, scanner),
        {QStringLiteral("users"), [&ctx] { registerUsersRoutes(ctx.session, UsersSources{ctx.db, ctx.roles, ctx.idToken, ctx.clock, ctx.http, ctx.guard}, ctx.guard, ctx.toasts, ctx.country); }},
        // Mobile money through the back end, as the signed-in user.
        {QStringLiteral("checkout"),
         [&ctx, &till] {
             // The writer is built when this function runs, with the default committer. The till
             // is the one given to the selling, cash and order screens, so a payment taken here
             // acts on the same register.
             registerCheckoutRoutes(CheckoutPageContext{till, saleWriteOf(ctx), ctx.session, ctx.clock, ctx.store, ctx.country,
                                                        DjomySheets::service(ctx.http, ctx.idToken, ctx.clock)},
                                    ctx.toasts);
         }},
    };
}

ScreensFace realEstateScreens(const AppContext& ctx, ShopSettingsWiring& shopSettings) {
    // shopSettings is captured by reference and its service is read only when this function runs.
    // Taking service.get() while the list is being built would fetch the pointer before the shop
    // settings' routes have set it, so their face must come earlier in the list.
    return {QStringLiteral("real_estate"), [&ctx, &shopSettings] {
                // registerImmobilierRoutes asserts that saleWrite is set. Q_ASSERT checks nothing
                // in a release build, so a writer left out of these braces would go unnoticed
                // there until a rent has to be invoiced.
                registerImmobilierRoutes(ImmoUiSources{
                    ImmoSources{ctx.db, ctx.clock, ctx.session, ctx.guard, std::make_shared<const SaleWrite>(saleWriteOf(ctx))}, ctx.store,
                    ctx.files, ctx.images, ctx.picker, ctx.toasts, ctx.http, pdf::followingPrintService(), &ctx.sessionServices,
                    [&session = ctx.sessionServices](const Boutique& shop) {
                        // Follows the user first, then the record of the shop passed in. The
                        // reference held is to the session services and not to ctx, because the
                        // pages may call this after registration is over.
                        LocalSession::listenUserUpdate(session);
                        LocalSession::listenStoreUpdate(session, shop);
                    },
                    // The shop settings' writer, made by their routes just before.
                    shopSettings.service.get()});
            }};
}

ScreensFace socialScreens(const AppContext& ctx, SocialServices& social, const MetaUiSources& metaUi) {
    // metaUi and social are objects the wiring owns on the heap, so the functions below can go on
    // referring to them after this one has returned. A MetaUiSources local to registerAppRoutes
    // would leave those references dangling.
    return {QStringLiteral("social"), [&ctx, &social, &metaUi] {
                SocialUiSources sources{ctx.db,     ctx.clock, ctx.session, ctx.guard,   ctx.store, ctx.settings,
                                        ctx.toasts, social,    ctx.http,    ctx.idToken, ctx.images};
                sources.metaCard = [&metaUi](const Boutique& shop, std::function<void()> reload) -> QWidget* {
                    return new MetaApiStatusCard(metaUi, shop, std::move(reload), false);
                };
                // Unlike the storefront's version below, this one also hands over a list of
                // published products and an onShared callback. Both arrive by value and are moved
                // on, so the sheet does not depend on the caller's copies.
                sources.shareProduct = [&metaUi, &social](QWidget* host, const Boutique& shop, const Produit& product,
                                                          std::vector<Produit> published, std::function<void()> onShared) {
                    showSocialProductShareSheet(host, metaUi, social.share(), social.cards(), shop, product, std::move(published),
                                                std::move(onShared));
                };
                registerSocialRoutes(std::move(sources));
            }};
}

ScreensFace storefrontScreens(const AppContext& ctx, ShopSettingsWiring& shopSettings, SocialServices& social, const MetaUiSources& meta,
                              MiseEnLigneProgressService& miseEnLigne) {
    // The service and the domains are read when the routes open, for the same reason as in
    // realEstateScreens, so this face too must follow the shop settings. The other pointers set
    // below address social, meta and miseEnLigne, which the wiring made before the list and must
    // keep while these screens can open.
    return {QStringLiteral("storefront"), [&ctx, &shopSettings, &social, &meta, &miseEnLigne] {
                StorefrontUiSources sources{ctx.db,     ctx.store,  ctx.clock, ctx.session, ctx.guard,    ctx.settings,
                                            ctx.toasts, ctx.images, ctx.files, ctx.picker,  ctx.callable, shopSettings.service.get()};
                sources.domains = shopSettings.domains.get();
                sources.clipboard = &social.clipboard();
                sources.social = &social;
                sources.meta = &meta;
                sources.miseEnLigne = &miseEnLigne;
                sources.shareProduct = [&meta, &social](const Boutique& shop, const Produit& product, QWidget* host) {
                    showSocialProductShareSheet(host, meta, social.share(), social.cards(), shop, product);
                };
                registerStorefrontRoutes(std::move(sources));
            }};
}

ScreensFace hrScreens(const AppContext& ctx) {
    // Unlike real estate and the storefront, HR takes nothing from the shop settings, so its place
    // in the list does not depend on theirs.
    return {QStringLiteral("hr"), [&ctx] {
                registerHrRoutes(HrUiSources{HrSources{ctx.db, ctx.clock, ctx.session, ctx.guard}, ctx.store, ctx.files, ctx.images,
                                             ctx.picker, ctx.toasts, ctx.http, [&session = ctx.sessionServices](const Boutique& shop) {
                                                 LocalSession::listenUserUpdate(session);
                                                 LocalSession::listenStoreUpdate(session, shop);
                                             },
                                             &ctx.callable});
            }};
}

// The writes the shared server refused, opened from the connectivity indicator.
ScreensFace refusedWritesScreens(const AppContext& ctx, SocialServices& social) {
    return {QStringLiteral("refused_writes"), [&ctx, &social] {
                registerRefusedWritesRoute(ctx.db, ctx.guard, [&session = ctx.session] {
                    // Checked at each call rather than at registration, so a change of user counts
                    // at once. With nobody signed in the answer is false, as it is for a user who
                    // is not owner admin.
                    const std::optional<Utilisateur> user = session.user();
                    return user && user->isOwnerAdmin();
                }, social.saveDialog());
            }};
}
}  // namespace

std::unique_ptr<InternetProbe> backendProbeOf(const AppContext& ctx) {
    // A shared server is the one the device's client was opened on (AppServices::start).
    const bool shared = !ctx.settings.value(platform::Setting::apiBaseUrl).isEmpty();
    // The setting is only tested for being empty: an empty one gives embedded, any text gives
    // sharedServer. The address itself is not passed on; the probe gets the context's reachability
    // and write guard instead.
    return std::make_unique<BackendProbe>(shared ? BackendProbe::Deployment::sharedServer : BackendProbe::Deployment::embedded,
                                          ctx.reachability, ctx.guard);
}

std::unique_ptr<AppWiring> registerAppRoutes(const AppContext& ctx) {
    // What the routes refer to after this function goes into the wiring, since a local dies on
    // return. The cash flow and the displays are shared pointers instead, kept alive by the
    // screens that hold them.
    auto wiring = std::make_unique<AppWiring>();
    // The one keyboard-wedge reader of this wiring, on the clock of the world it was wired in; a
    // later wiring (each test's) brings its own.
    wiring->scanner_ = std::make_unique<BarcodeWedgeFilter>(ctx.clock);
    BarcodeWedgeFilter* scanner = wiring->scanner_.get();
    // The one till every screen that sells, counts or corrects cash acts on.
    const CashDevice till = CashDevice::of(ctx.db, ctx.store, ctx.clock, ctx.session, ctx.guard);
    // The one cash-register checkpoint over it: the shell's way into selling, every sale's guard.
    const std::shared_ptr<CashRegisterFlow> cash = windowCashRegisterFlow(till, ctx.toasts);
    wiring->browser_ = std::make_unique<DesktopBrowserLauncher>();  // the articles and categories pages
    DesktopBrowserLauncher& browser = *wiring->browser_;
    wiring->internet_ = backendProbeOf(ctx);
    wiring->shopSettings_ = std::make_unique<ShopSettingsWiring>();
    wiring->miseEnLigne_ = std::make_unique<MiseEnLigneProgressService>(ctx.store);
    // Made before meta_ and metaUi_, which are given its settings, presence and analytics. The
    // browser must exist by then too, as both take it.
    wiring->social_ = std::make_unique<SocialServices>(ctx.db, ctx.guard, ctx.store, ctx.clock, ctx.settings, ctx.callable, ctx.toasts,
                                                       pdf::followingPrintService());
    wiring->meta_ = std::make_unique<MetaServices>(ctx.callable, ctx.db, ctx.clock, browser, wiring->social_->settings(),
                                                   wiring->social_->presence(), wiring->social_->analytics(),
                                                   qobject_cast<QGuiApplication*>(QCoreApplication::instance()), &ctx.guard);
    // The customer and product imports read workbooks and write their templates into the
    // user's documents folder.
    const ExcelService excel(ctx.session, ctx.db, ctx.guard, ExcelService::defaultDocumentsFolder());
    // One set for the whole wiring: the restaurant and printers areas receive the same kitchen
    // service, and the selling, order and dashboard screens the same window launcher.
    const Displays d = displaysOf(ctx);
    // Kept on the heap by the wiring because the social, storefront and Meta screens receive it by
    // reference. The share pointer is not among these values; it is set just after, before any
    // route function runs.
    wiring->metaUi_ = std::make_unique<MetaUiSources>(MetaUiSources{
        ctx.db, ctx.clock, ctx.session, ctx.toasts, ctx.images, browser, wiring->social_->clipboard(), ctx.callable, *wiring->meta_,
        wiring->social_->settings(), wiring->social_->presence(), wiring->social_->analytics()});
    wiring->metaUi_->share = &wiring->social_->share();
    const MetaUiSources& metaUi = *wiring->metaUi_;
    // The same sources serve the stock screens and, beside its own, stock control.
    const StockSources stock{ctx.db, ctx.store, ctx.clock, ctx.session, ctx.guard, ctx.images, ctx.http};
    std::vector<ScreensFace> faces = entryScreens(ctx, till, excel, browser, scanner);
    // Order counts here. shopSettingsScreens stands before real_estate, storefront and
    // storefront_livreurs, whose functions read the service that the shop settings' routes set;
    // moved above it, they would take the pointer too early. The functions written with [&] use
    // this function's locals and are good only until it returns.
    const std::vector<ScreensFace> areas = {
        restaurantScreens(KitchenDisplaySources{d.kitchen, d.shared, ctx.store, ctx.clock}, ctx.session,
                          FloorScreenSources{ctx.db, ctx.clock, ctx.session, ctx.guard}, ctx.toasts),
        // The shop's mobile money: the back end's callables as the signed-in user.
        mobileMoneyScreens(ctx.db, std::make_shared<ApiCallableFunctions>(ctx.http, ctx.idToken), ctx.toasts),
        {QStringLiteral("cash"), [&] { registerCashRoutes(till, ctx.toasts, archiveRowsOf(ctx, CurrencyArchiveKeys::caisses)); }},
        shopSettingsScreens(ctx, till, *wiring->shopSettings_),
        {QStringLiteral("order_trash"), [&] { registerOrderTrashRoutes(till, ctx.images, ctx.toasts); }},
        expensesScreens(till, ctx.images, ctx.toasts, ctx.picker, archiveRowsOf(ctx, CurrencyArchiveKeys::depenses), ctx.files),
        // A customer's detail settles credit through the sale writer into this till's session.
        customersScreens(till, appPrintSources(ctx),
                         ClientPageSources{ctx.db, ctx.store, ctx.session, ctx.clock, ctx.guard,
                                           std::make_shared<const SaleWrite>(saleWriteOf(ctx))},
                         excel, ctx.toasts,
                         ClientDetailPorts{ClientDetailSources{till, std::make_shared<const SaleWrite>(saleWriteOf(ctx))},
                                           appPrintSources(ctx), std::make_shared<UiApiFeedback>(ctx.toasts), cash}),
        // The profile, its day report and the SMS report from the shop's own account.
        profileScreens(profileSources(ctx), SmsReportService(till, [&session = ctx.sessionServices](QString phone, QString message, Boutique shop) {
                           return sendFromShopAccountOnly(session, SmsPurposes::dayReport, std::move(phone), std::move(message), std::move(shop));
                       }), ctx.toasts),
        // The device settings page: its printers tab, then its scanners tab.
        printingScreens(PrintersPageSources{ctx.store, ctx.clock, ctx.session, ctx.printers, ctx.db, ctx.guard}, ctx.toasts,
                        printersCards(d.kitchen, d.shared, ctx, d.remote), scanner),
        sellingScreens(sellingContext(ctx, till), sellingNeighbours(ctx, cash, d.window), ctx.toasts, cash, scanner),
        orderManagementScreens(orderScreenSources(ctx, till, cash, d.window), ctx.toasts, scanner),
        {QStringLiteral("free_invoice"), [&] { registerFreeInvoiceRoutes(saleWriteOf(ctx), cash, ctx.images, ctx.toasts, ctx.country); }},  // a cargo shop sells through it
        stockScreens(stock, ctx.toasts, scanner),
        purchaseOrdersScreens(PurchaseOrderSources{ctx.db, ctx.store, ctx.clock, ctx.session, ctx.guard, ctx.files, &ctx.images}, appPrintSources(ctx),
                              *wiring->internet_, ctx.toasts),
        suppliersScreens(SupplierScreenSources{SupplierSources{ctx.db, ctx.store, ctx.clock, ctx.session, ctx.guard}, ctx.files, ctx.http,
                                               &browser, *wiring->internet_, ctx.toasts, ctx.navigator, ctx.picker}),
        // Defective returns go through the sale writer; refunds come out of this till's session.
        stockControlScreens(StockControlSources{ctx.db, ctx.store, ctx.clock, ctx.session, ctx.guard}, stock, ctx.toasts,
                            RetourDefectueuxSources{StockControlSources{ctx.db, ctx.store, ctx.clock, ctx.session, ctx.guard},
                                                    std::make_shared<const SaleWrite>(saleWriteOf(ctx)), till, ctx.http},
                            scanner),
        dashboardScreens(dashboardSources(ctx, d.window), ctx.toasts),
        realEstateScreens(ctx, *wiring->shopSettings_),
        {QStringLiteral("trucks"), [&] { registerTrucksRoutes(TruckSources{ctx.db, ctx.clock, ctx.session, ctx.guard}, ctx.toasts); }},
        socialScreens(ctx, *wiring->social_, metaUi),
        {QStringLiteral("meta"), [&] { registerMetaRoutes(metaUi); }},
        storefrontScreens(ctx, *wiring->shopSettings_, *wiring->social_, *wiring->metaUi_, *wiring->miseEnLigne_),
        // A shop's delivery people, from the online category of its configuration.
        {QStringLiteral("storefront_livreurs"), [&] { registerBoutiqueLivreursRoutes(till, ctx.toasts, wiring->shopSettings_->service.get()); }},
        // The HR entry of the drawer.
        hrScreens(ctx),
        refusedWritesScreens(ctx, *wiring->social_),
        shellScreens(),
    };
    // Appending the areas after the entry faces keeps the session's face first and the shell's
    // last.
    faces.insert(faces.end(), areas.begin(), areas.end());
    // A new wiring (each test's) opens every route afresh; a route two areas open is refused.
    RouteTable::clear();
    // Runs each face's function once, in list order, while ctx, till and the other locals they
    // refer to are still alive; those functions must not be called again after this returns. The
    // menus then get the same list with the routes already in place.
    for (const ScreensFace& face : faces) face.routes();
    ShellMenus::install(faces);
    // These hooks are set on LocalSession and LocalPanier, not in the wiring, and AppWiring's
    // destructor does not take them back. What they capture, the store above all, must therefore
    // outlive the wiring.
    installSessionHooks(ctx);
    // New-order toasts and pages go to the window; sign-out ends the push registration.
    wiring->notifications_ = std::make_unique<AppNotificationUi>(ctx.notifications, ctx.push, ctx.toasts);
    // This is the very flow the selling, order and customer screens were given, so entering
    // selling from the shell and guarding a sale go through one object.
    wiring->selling = cash;
    return wiring;
}
