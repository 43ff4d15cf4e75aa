/*
 * Owns one instance of each Meta service and lends them out by reference. The services are built
 * together in the constructor and live exactly as long as this object, so a screen must not keep a
 * reference beyond it.
 */
#pragma once

#include "docdb/database.h"

#include <memory>

// Forward declarations are enough for the pointers and references below; the destructor is
// therefore only declared here.
class AppForeground;
class CallableFunctions;
class FacebookCarouselService;
class MetaApiSetupService;
class MetaFacebookOAuthService;
class MetaFunctionsCaller;
class MetaInstagramService;
class MetaOAuthLauncher;
class QGuiApplication;
class SocialAnalyticsService;
class SocialCommerceSettingsService;
class SocialPresenceService;
class WriteGuardService;
namespace platform {
class BrowserLauncher;
class Clock;
}  // namespace platform

// The Meta services of the application, made once by its wiring over the signed-in user's
// callables and the sharing services, and handed to the Meta screens' sources.
class MetaServices {
public:
    // guard may be left out; the null pointer is then handed on to the set-up service.
    MetaServices(CallableFunctions& callable, docdb::Database db, platform::Clock& clock, platform::BrowserLauncher& browser,
                 SocialCommerceSettingsService& settings, SocialPresenceService& presence, SocialAnalyticsService& analytics,
                 QGuiApplication* app, WriteGuardService* guard = nullptr);
    ~MetaServices();

    MetaFunctionsCaller& caller() { return *caller_; }
    AppForeground& foreground() { return *foreground_; }
    MetaOAuthLauncher& launcher() { return *launcher_; }
    MetaFacebookOAuthService& facebookOAuth() { return *oauth_; }
    FacebookCarouselService& carousel() { return *carousel_; }
    MetaInstagramService& instagram() { return *instagram_; }
    MetaApiSetupService& setup() { return *setup_; }

private:
    // Members are built in this order and destroyed in reverse, whatever the order of the
    // initialiser list. caller_ stays first so that it outlives the services that refer to it.
    std::unique_ptr<MetaFunctionsCaller> caller_;
    std::unique_ptr<AppForeground> foreground_;
    std::unique_ptr<MetaOAuthLauncher> launcher_;
    std::unique_ptr<MetaFacebookOAuthService> oauth_;
    std::unique_ptr<FacebookCarouselService> carousel_;
    std::unique_ptr<MetaInstagramService> instagram_;
    std::unique_ptr<MetaApiSetupService> setup_;
};
