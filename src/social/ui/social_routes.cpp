#include "social/ui/social_routes.h"

#include "shell/shell_routes.h"
#include "social/social_bulk_sms_service.h"
#include "social/social_client_segment_service.h"
#include "social/ui/sms_campaign_page.h"
#include "ui/route_table.h"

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
