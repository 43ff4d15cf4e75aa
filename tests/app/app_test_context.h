#pragma once

#include "app/app_context.h"
#include "catalogue/produit_image_loader.h"
#include "clock/clock.h"
#include "foundation/navigator.h"
#include "foundation/write_guard_service.h"
#include "notifications/boutique_fcm_service.h"
#include "notifications/boutique_notification_service.h"
#include "platform/auth_service.h"
#include "platform/deployment_settings.h"
#include "platform/file_storage.h"
#include "platform/http_client.h"
#include "platform/key_value_store.h"
#include "printing/printer_devices.h"
#include "roles/role_permission_service.h"
#include "session/callable_functions.h"
#include "session/session_services.h"
#include "session/session_user_source.h"
#include "ui/toast_layer.h"

// What the wiring is handed beside the world's own services, owned by the test for as long as
// its routes live: the signed-in user, the pictures, the shop's notifications and push
// registration over the process database, the system's printers.
struct AppTestParts {
    // The store and roles of the world open now.
    LocalSessionUserSource session{platform::KeyValueStore::instance(),
                                   LocalSession::hasServices() ? &LocalSession::services().roles : nullptr};
    ProduitImageLoader images{QString()};
    BoutiqueNotificationService notifications{docdb::Database::instance(), WriteGuardService::I(), platform::clock(), session};
    BoutiqueFcmService push{docdb::Database::instance(), WriteGuardService::I(), platform::clock(), session, platform::AuthService::instance(),
                            notifications};
    PrinterDevices printers;
    ApiCallableFunctions callable{platform::httpClient(), [] { return platform::AuthService::instance().idToken(); }};
    ToastCenter toasts{platform::clock()};
};

// The application context over a test's open services (the database and store its world
// opened), the parts, reachability and write guard given and a navigator that goes nowhere
// unless one is given.
inline AppContext appContextForTests(AppTestParts& parts, platform::Reachability& reach, WriteGuardService& guard,
                                     Navigator* nav = nullptr) {
    struct Nowhere : Navigator {
        void push(const QString&, const docdb::Map&) override {}
        void replaceAll(const QString&, const docdb::Map&) override {}
        void back() override {}
    };
    static Nowhere nowhere;
    return AppContext{docdb::Database::instance(),
                      platform::KeyValueStore::instance(),
                      platform::clock(),
                      reach,
                      platform::httpClient(),
                      platform::FileStorage::hasInstance() ? &platform::FileStorage::instance() : nullptr,
                      parts.session,
                      LocalSession::services().roles,
                      [] { return platform::AuthService::instance().idToken(); },
                      guard,
                      parts.toasts,
                      platform::DeploymentSettings::instance(),
                      nav ? *nav : nowhere,
                      platform::AuthService::instance(),
                      parts.push,
                      parts.notifications,
                      parts.callable,
                      parts.printers,
                      parts.images};
}
