/*
 * Registers the builders that turn route arguments, or a typed argument struct, into storefront
 * pages. Registration goes in steps: product publishing is always added, the settings pages need
 * the shop settings and file services, and the hub and wizard need the social and go-live services
 * on top. Each builder keeps its own copy of the sources, since it runs after registration has
 * returned. The enterprise page is filled asynchronously: its builder returns an empty host at
 * once, and a background task adds the page after reading the document.
 */
#include "storefront/ui/storefront_routes.h"

#include "cash/cash_device.h"
#include "foundation/app_translations.h"
#include "foundation/collections.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "platform/deployment_settings.h"
#include "session/entreprise.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "shop_admin/shop_settings_service.h"
#include "storefront/storefront_enterprise_service.h"
#include "storefront/ui/site_web_entreprise_settings_page.h"
#include "session/session_user_source.h"
#include "storefront/site_web_domain_section_state.h"
#include "storefront/ui/publish_products_page.h"
#include "storefront/ui/site_web_domain_section.h"
#include "storefront/ui/site_web_domain_section_slot.h"
#include "storefront/ui/site_web_entreprise_domain_section.h"
#include "storefront/ui/site_web_settings_page.h"
#include "storefront/ui/site_web_settings_sheet.h"
#include "storefront/ui/ma_vitrine_hub_page.h"
#include "storefront/ui/mise_en_ligne_wizard_args.h"
#include "storefront/ui/mise_en_ligne_wizard_page.h"
#include "storefront/ma_vitrine_entry.h"
#include "session/local_session.h"
#include "session/mise_en_ligne_progress_service.h"
#include "ui/make_form.h"
#include "ui/route_table.h"

#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {
// What a domain section of the pages works with: the owner and slug the page gives, the rest
// from the application.
std::optional<SiteWebDomainSources> storefrontDomainSources(const StorefrontUiSources& src, QString ownerId,
                                                            std::function<QString()> slug) {
    // Without a domain service or a clipboard there is no value, and the callers show a slot with
    // an explanatory text in place of the section.
    if (!src.domains || !src.clipboard) return std::nullopt;
    // The user is asked for again at each call, whereas the roles and the public host are read
    // once, when the section is built.
    const SessionUserSource* session = &src.session;
    return SiteWebDomainSources{[ownerId] { return ownerId; },
                                std::move(slug),
                                *src.domains,
                                src.guard,
                                [session] { return session->user(); },
                                src.session.roles(),
                                src.settings.value(platform::Setting::storefrontPublicHost),
                                *src.clipboard};
}

std::optional<SiteWebSettingsSectionId> storefrontRouteSection(const docdb::Map& args) {
    return SiteWebSettingsSections::fromName(args.value(QStringLiteral("section")).toString());
}

// The enterprise page once its document is read: an empty id or a missing document opens
// nothing; a failed read shows its text.
QCoro::Task<void> storefrontFillEntreprisePage(QPointer<QWidget> host, StorefrontUiSources src,
                                               std::shared_ptr<StorefrontEnterpriseService> service, Boutique shop,
                                               std::optional<SiteWebSettingsSectionId> section, Navigator* nav) {
    // The parameters are held by value in the coroutine, so they stay usable after the route
    // builder that started it has returned.
    const QString id = shop.entreprise.value(QStringLiteral("id")).toString();
    if (id.isEmpty()) co_return;
    try {
        QCoro::Task<docdb::DocumentSnapshot> read = getDocOfflineSafe(src.guard, src.db.collection(Collections::entreprises).doc(id));
        const docdb::DocumentSnapshot snap = co_await read;
        // The host can be destroyed while the read is awaited. Its QPointer is then null, and this
        // test has to come before the page takes it as parent.
        if (!host || !snap.exists() || snap.data().isEmpty()) co_return;
        const Entreprise e = Entreprise::fromJson(id, snap.data());
        auto* page = new SiteWebEntrepriseSettingsPage(
            SiteWebEntrepriseSettingsPage::Sources{
                SiteWebEntrepriseSettingsPageState::Sources{src.shopSettings->sessionServices(), src.session, *src.files, *service},
                src.picker, src.toasts, src.settings,
                [src, id](const SiteWebEntreprise& site, std::function<QString()> slug,
                          std::function<void(const SiteWebEntreprise&)> changed) -> QWidget* {
                    // The page may ask for its domain section after this coroutine has ended,
                    // hence the captured copies of src and id.
                    std::optional<SiteWebDomainSources> d = storefrontDomainSources(src, id, std::move(slug));
                    if (!d) return siteWebDomainSectionSlot(trKey("public_enterprise_website_domain_hint"));
                    return new SiteWebEntrepriseDomainSection(std::move(*d), site, std::move(changed), src.toasts);
                },
                [nav] { nav->back(); }, &src.images},
            e, {}, section, host);
        // The route builder installs the layout before it starts this task; without that, layout()
        // would be null here.
        host->layout()->addWidget(page);
        // The service lives as long as the page.
        QObject::connect(page, &QObject::destroyed, [service] {});
    } catch (const std::exception& err) {
        // The message goes to the toasts and not into the host, so it does not depend on the host
        // still existing.
        MakeForm::errorMessage(src.toasts, QString::fromUtf8(err.what()), T("error"));
    }
}
}  // namespace

void registerStorefrontRoutes(StorefrontUiSources sources) {
    RouteTable::add(ModuleRoutes::storefrontPublish, [sources](const docdb::Map& args, Navigator& nav) -> QWidget* {
        // Arguments without a shop give null and no page; the other routes below that read an
        // argument map do the same.
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        if (!shop) return nullptr;
        return new PublishProductsPage(sources, *shop, nav);
    });
    // The settings builders dereference both pointers when they run, so their routes are added
    // only when both exist. Returning here also leaves out the hub and the wizard.
    if (!sources.shopSettings || !sources.files) return;
    // One builder serves both ways in: the route with an argument map and the typed push made by
    // showSiteWebSettingsSheet.
    const auto settingsPage = [sources](const Boutique& shop, std::function<void()> onSaved,
                                        std::optional<SiteWebSettingsSectionId> section, Navigator& nav) -> QWidget* {
        const CashDevice till = CashDevice::of(sources.db, sources.store, sources.clock, sources.session, sources.guard);
        return new SiteWebSettingsPage(
            SiteWebSettingsPage::Sources{*sources.shopSettings, *sources.files, sources.settings.value(platform::Setting::storefrontPublicHost),
                                         sources.picker, sources.toasts, till, sources.settings,
                                         [sources, id = shop.id](const SiteWebBoutique& site, std::function<QString()> slug,
                                                                 std::function<void(const SiteWebBoutique&)> changed) -> QWidget* {
                                             // The owner is the shop's id here, while the
                                             // enterprise page gives its own document id to the
                                             // same helper.
                                             std::optional<SiteWebDomainSources> d = storefrontDomainSources(sources, id, std::move(slug));
                                             if (!d) return siteWebDomainSectionSlot(trKey("public_website_domain_section_note"));
                                             return new SiteWebDomainSection(std::move(*d), site, std::move(changed), sources.toasts);
                                         },
                                         [&nav] { nav.back(); }, &sources.images},
            shop, onSaved ? std::move(onSaved) : std::function<void()>([] {}), section);
    };
    RouteTable::add(ModuleRoutes::siteWebSettings, [settingsPage](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        if (!shop) return nullptr;
        // The empty braces mean no save callback; settingsPage puts a function that does nothing
        // in its place, so the page gets a callable one either way.
        return settingsPage(*shop, {}, storefrontRouteSection(args), nav);
    });
    RoutePages<SiteWebSettingsPageArgs>::add([settingsPage](const SiteWebSettingsPageArgs& args, Navigator& nav) -> QWidget* {
        return settingsPage(args.shop, args.onSaved, args.initialSection, nav);
    });
    RouteTable::add(ModuleRoutes::entrepriseSiteWeb, [sources](const docdb::Map& args, Navigator& nav) -> QWidget* {
        (void)nav;
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        if (!shop) return nullptr;
        auto* host = new QWidget;
        host->setObjectName(QStringLiteral("SiteWebEntrepriseSettingsHost"));
        auto* col = new QVBoxLayout(host);
        col->setContentsMargins(0, 0, 0, 0);
        // Shared ownership carries the service from this builder through the task and on to the
        // page's lifetime, as the page itself is handed only the bare object.
        auto service = std::make_shared<StorefrontEnterpriseService>(sources.db, sources.settings.value(platform::Setting::storefrontPublicHost));
        runInBackground(storefrontFillEntreprisePage(host, sources, service, *shop, storefrontRouteSection(args), &nav));
        return host;
    });
    // The storefront area of a shop: the go-live wizard while unfinished, else the hub.
    if (!sources.social || !sources.miseEnLigne) return;
    RouteTable::add(ModuleRoutes::maVitrine, [sources](const docdb::Map& args, Navigator& nav) -> QWidget* {
        std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        if (!shop) return nullptr;
        // The opener's copy may predate a save of the storefront: the device's follows each one.
        if (std::optional<Boutique> local = shop->id.isEmpty() ? std::nullopt : LocalSession::getLocalBoutiqueById(sources.store, shop->id)) shop = local;
        // The same key is read twice, for its value and for its presence. With showSuccess set to
        // false, greeting is false but fromWizard is true: the hub opens without a greeting. With
        // no key at all, screenFor decides.
        const bool greeting = args.value(QStringLiteral("showSuccess")).toBool();
        // The wizard leaving, finished or put off for later, lands on the hub.
        const bool fromWizard = args.contains(QStringLiteral("showSuccess"));
        // Coming from the wizard has to win over screenFor: a wizard put off while unfinished
        // could otherwise be opened again at once instead of leading to the hub.
        if (!fromWizard && MaVitrineEntry::screenFor(*sources.miseEnLigne, *shop) == MaVitrineEntry::Screen::wizard)
            return new MiseEnLigneWizardPage(sources, *shop, true, nav);
        return new MaVitrineHubPage(sources, *shop, greeting, nav);
    });
    // The typed push opens the wizard directly, with the caller's shop and resume flag as given;
    // it makes neither the screen choice nor the lookup of the device's copy done above.
    RoutePages<MiseEnLigneWizardArgs>::add([sources](const MiseEnLigneWizardArgs& args, Navigator& nav) -> QWidget* {
        return new MiseEnLigneWizardPage(sources, args.shop, args.resume, nav);
    });
}
