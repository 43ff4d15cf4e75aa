#include "social/ui/social_routes.h"

#include "foundation/app_translations.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"
#include "shell/ui/module_page_frame.h"
#include "social/coupon_admin_service.h"
#include "social/social_bulk_sms_service.h"
#include "social/social_client_segment_service.h"
#include "social/ui/coupon_page.h"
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
}  // namespace

void registerSocialRoutes(SocialUiSources sources) {
    auto coupons = std::make_shared<CouponAdminService>(sources.db, sources.guard, sources.session);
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
        return new SMSCampaignPage(
            SmsCampaignPageSources{sources.session, campaigns->segments, campaigns->sms, sources.db, sources.guard, sources.toasts}, *shop,
            drawer.isBool() && drawer.toBool(), nav);
    });
}
