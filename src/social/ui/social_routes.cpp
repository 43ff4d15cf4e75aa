/*
 * Registers three routes, each with a factory that turns the route's arguments into a page. The
 * services behind the pages are made once per registration and held by the factories through
 * shared pointers, so they last as long as the factories do. Each factory reads the shop from its
 * arguments; the coupon and presence factories also check the person's rights and show a locked
 * empty state when these are lacking. The campaign wiring is made before the hub wiring, which is
 * built on it.
 */
#include "social/ui/social_routes.h"

#include "foundation/app_translations.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "shell/ui/module_page_frame.h"
#include "social/coupon_admin_service.h"
#include "social/social_bulk_sms_service.h"
#include "social/social_campaign_service.h"
#include "social/social_client_segment_service.h"
#include "social/social_hub_section.h"
#include "social/social_hub_service_data.h"
#include "social/ui/coupon_page.h"
#include "social/ui/presence_en_ligne_page.h"
#include "social/ui/qt_clipboard.h"
#include "social/ui/sms_campaign_page.h"
#include "social/ui/social_services.h"
#include "ui/module_page_ui.h"
#include "ui/route_table.h"

#include <QVBoxLayout>

#include <memory>

namespace {
// The campaign services, made once for every page these routes open.
struct SocialCampaignWiring {
    SocialCampaignWiring(const SocialUiSources& s)
        : segments(s.session, s.db, s.guard, s.clock), sms(s.http, s.idToken) {}
    SocialClientSegmentService segments;
    SocialBulkSmsService sms;
};

// The hub's pieces beyond the campaigns', made once for every hub page.
struct SocialHubWiring {
    // Segments and SMS come from the campaign wiring instead of being made anew, so the hub's
    // campaigns work on the same two services as the SMS page.
    SocialHubWiring(const SocialUiSources& s, SocialCampaignWiring& c)
        : coupons(s.db, s.guard, s.session), campaigns(c.segments, c.sms, s.db, s.guard),
          data(s.social.presence(), s.social.analytics(), s.social.share(), s.social.catalogue(), s.db, s.guard) {}
    CouponAdminService coupons;
    SocialCampaignService campaigns;
    SocialHubServiceData data;
};
}  // namespace

void registerSocialRoutes(SocialUiSources sources) {
    // Made outside the factory, which hands *coupons to each page it opens: a service made per
    // call would be gone while its page still used it.
    auto coupons = std::make_shared<CouponAdminService>(sources.db, sources.guard, sources.session);
    // sources is copied into the factory because the parameter ends with registration. Its
    // reference members still point at the application's own objects, which must outlive the
    // routes.
    RouteTable::add(ModuleRoutes::coupons, [sources, coupons](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        ModulePageSetup setup;
        setup.title = AppTranslations::tr(QStringLiteral("coupons"));
        setup.shop = shop;
        setup.withDrawer = args.value(ModuleArgs::withDrawer).toBool();
        QWidget* content = nullptr;
        // The drawer shows the entry only with the right; any other way in is refused too.
        if (!sources.session.can(UserAction::consulterLesVentes)) {
            content = ModulePageUi::emptyState(QStringLiteral("lock"), AppTranslations::tr(QStringLiteral("action_not_permitted")));
            content->setObjectName(QStringLiteral("couponRefused"));
        } else {
            // Without a shop in the arguments this page gets a default Boutique, whereas the two
            // routes below return nullptr.
            content = new CouponPage(CouponUiContext{*coupons, sources.clock, sources.settings, sources.social.clipboard(), sources.toasts,
                                                     sources.social.share()},
                                     shop.value_or(Boutique()));
        }
        auto* frame = new ModulePageFrame(nav, setup, content);
        frame->setObjectName(QStringLiteral("couponPageFrame"));
        return frame;
    });
    auto campaigns = std::make_shared<SocialCampaignWiring>(sources);
    RouteTable::add(ModuleRoutes::smsCampaign, [sources, campaigns](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        if (!shop) return nullptr;
        const docdb::Value drawer = args.value(ModuleArgs::withDrawer);
        // The drawer shows only for a boolean true; an argument that is absent or of another type
        // counts as false.
        return new SMSCampaignPage(
            SmsCampaignPageSources{sources.session, campaigns->segments, campaigns->sms, sources.db, sources.guard, sources.toasts}, *shop,
            drawer.isBool() && drawer.toBool(), nav);
    });
    auto hub = std::make_shared<SocialHubWiring>(sources, *campaigns);
    // Holds campaigns beside hub, because the hub's campaign service was built from its members
    // and the page is handed its segments directly.
    RouteTable::add(ModuleRoutes::socialPresence, [sources, campaigns, hub](const docdb::Map& args, Navigator& nav) -> QWidget* {
        const std::optional<Boutique> shop = ModuleArgs::shopOf(args);
        if (!shop) return nullptr;
        const docdb::Value section = args.value(QStringLiteral("section"));
        // A section that is not a string leaves initial empty, so the page is given no starting
        // section; a string is left to fromName() to interpret.
        const std::optional<SocialHubSection> initial =
            section.isString() ? std::optional(SocialHubSections::fromName(section.toString())) : std::nullopt;
        // Either right opens the hub: a person who holds only gererReseaux gets in, and only one
        // with neither is refused.
        if (!sources.session.can(UserAction::consulterReseaux) && !sources.session.can(UserAction::gererReseaux)) {
            ModulePageSetup setup;
            setup.title = AppTranslations::tr(QStringLiteral("social_presence_title"));
            setup.shop = shop;
            setup.bottomBar = false;
            QWidget* refused = ModulePageUi::emptyState(QStringLiteral("lock"), AppTranslations::tr(QStringLiteral("action_not_permitted")));
            refused->setObjectName(QStringLiteral("socialPresenceRefused"));
            return new ModulePageFrame(nav, setup, refused);
        }
        // Gathers what the hub's parts need. Its coupon service is hub->coupons, a separate object
        // from the one the coupon route uses.
        PresenceEnLigneSources hubSources{
            sources,
            CouponUiContext{hub->coupons, sources.clock, sources.settings, sources.social.clipboard(), sources.toasts, sources.social.share()},
            SocialCampaignSources{campaigns->segments, hub->campaigns, sources.social.presence(), sources.db, sources.guard, sources.toasts},
            hub->data};
        return new PresenceEnLignePage(hubSources, *shop, initial, nav);
    });
}
