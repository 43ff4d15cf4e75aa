#include "social/social_module.h"

#include "social/social_analytics_keys.h"
#include "social/social_campaign_keys.h"
#include "social/social_commerce_settings_keys.h"
#include "social/social_indexes.h"

Module socialModule() {
    using A = UserAction;
    using S = CollectionAccess::Scope;
    namespace SK = SocialCommerceSettingsKeys;
    namespace EK = StorefrontAnalyticsEventKeys;
    namespace MK = StorefrontAnalyticsSummaryKeys;
    const Writers none = Writers::noDevice();
    // The Facebook tokens are the back end's: hidden from devices, which learn only that each is
    // stored, and changed by the back end alone.
    CollectionAccess settings{.path = SK::collection, .scope = S::BoutiqueDocument};
    settings.hiddenFields = SK::tokens();
    settings.markedFields = SK::tokens();
    settings.protectedFields = SK::tokens();
    // Whoever may share counts a share; the outside storefront counts the views and clicks.
    const Writers sharers{A::consulterReseaux, A::gererReseaux, A::gererSiteVitrine};
    CollectionAccess summary{.path = MK::collection, .scope = S::Boutique, .field = MK::boutiqueId};
    summary.protectedFields = {MK::viewsTotal, MK::whatsappClicks, MK::viewsBySource, MK::productViews};
    summary.counterField = MK::sharesTotal;
    return Module{
        .name = QStringLiteral("social"),
        .indexes = socialIndexes(),
        .collections =
            {
                {.access = settings, .rights = WriteRights{{A::gererReseaux}, {A::gererReseaux}, none, {}}},
                {.access = {.path = EK::collection, .scope = S::Boutique, .field = EK::boutiqueId, .appendOnly = true},
                 .rights = WriteRights{sharers, none, none, {}}},
                {.access = summary, .rights = WriteRights{sharers, sharers, none, {}}},
                // A campaign's log is what was paid for: a manager writes it once, nobody edits it.
                {.access = {.path = SocialCampaignKeys::collection, .scope = S::Boutique, .field = SocialCampaignKeys::boutiqueId,
                            .appendOnly = true},
                 .rights = WriteRights{{A::gererReseaux}, none, none, {}}},
            },
        .storage = {},
    };
}
