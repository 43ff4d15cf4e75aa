/*
 * Builds the Meta services and wires them to one another: a single caller serves the login, the
 * carousel and Instagram, and the set-up service is laid over those three.
 */
#include "meta/meta_services.h"

#include "meta/app_foreground.h"
#include "meta/facebook_carousel_service.h"
#include "meta/meta_api_setup_service.h"
#include "meta/meta_facebook_oauth_service.h"
#include "meta/meta_functions_caller.h"
#include "meta/meta_instagram_service.h"
#include "meta/meta_oauth_launcher.h"

// The initialisers dereference pointers made earlier in the list, so a service must come after the
// ones it uses; setup_ needs three of them and is last.
MetaServices::MetaServices(CallableFunctions& callable, docdb::Database db, platform::Clock& clock, platform::BrowserLauncher& browser,
                           SocialCommerceSettingsService& settings, SocialPresenceService& presence, SocialAnalyticsService& analytics,
                           QGuiApplication* app, WriteGuardService* guard)
    : caller_(std::make_unique<MetaFunctionsCaller>(callable)),
      foreground_(std::make_unique<AppForeground>(app)),
      launcher_(std::make_unique<MetaOAuthLauncher>(browser)),
      oauth_(std::make_unique<MetaFacebookOAuthService>(*caller_, db, *launcher_, *foreground_, clock)),
      carousel_(std::make_unique<FacebookCarouselService>(*caller_, db, settings, presence, analytics, clock)),
      instagram_(std::make_unique<MetaInstagramService>(*caller_, settings, presence, analytics, clock)),
      setup_(std::make_unique<MetaApiSetupService>(db, guard, settings, *carousel_, *instagram_, *oauth_)) {}

// Defined here because unique_ptr needs the complete service types to delete them.
MetaServices::~MetaServices() = default;
