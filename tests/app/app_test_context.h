#pragma once

#include "app/app_context.h"
#include "app/app_routes.h"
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
#include "support/fake_file_picker.h"
#include "support/test_world.h"
#include "ui/toast_layer.h"

// The device's own services the wiring stands on: a test world's, or those a test opened
// itself; they outlive the parts made over them.
struct AppTestDevice {
    docdb::Database db;
    platform::KeyValueStore& store;
    platform::Clock& clock;
    platform::HttpClient& http;
    platform::DeploymentSettings& settings;
    CountryDetector& country;
    platform::AuthService& auth;
    WriteGuardService& guard;
    const SessionServices& session;
    platform::FileStorage* files = nullptr;
};

// files: the storage of pictures and documents, which the application always has and the
// storefront's pages need; none leaves those pages out.
inline AppTestDevice deviceOf(TestWorld& world, platform::FileStorage* files = nullptr) {
    return AppTestDevice{world.db(),       world.kv(),      world.servicesClock(), world.http(),
                         world.settings(), world.country(), world.auth(),          world.guard(),
                         world.sessionServices(),           files};
}

// What the wiring is handed beside the device's own services, owned by the test for as long as
// its routes live: the signed-in user, the pictures, the shop's notifications and push
// registration over the device's database, the system's printers.
struct AppTestParts {
    explicit AppTestParts(AppTestDevice d) : device(std::move(d)) { session.setServices(&device.session); }
    AppTestDevice device;
    // The store and roles of the device's session.
    LocalSessionUserSource session{device.store, &device.session.roles};
    ProduitImageLoader images{device.http, QString()};
    BoutiqueNotificationService notifications{device.db, device.guard, device.clock, session, device.store};
    BoutiqueFcmService push{device.db, device.guard, device.clock, session, device.auth, notifications};
    PrinterDevices printers;
    ApiCallableFunctions callable{device.http, [auth = &device.auth] { return auth->idToken(); }};
    ToastCenter toasts{device.clock};
    FakeFilePicker picker;
};

// The application context over the parts' device, the reachability given and a navigator that
// goes nowhere unless one is given.
inline AppContext appContextForTests(AppTestParts& parts, platform::Reachability& reach, Navigator* nav = nullptr) {
    struct Nowhere : Navigator {
        void push(const QString&, const docdb::Map&) override {}
        void replaceAll(const QString&, const docdb::Map&) override {}
        void back() override {}
    };
    static Nowhere nowhere;
    const AppTestDevice& d = parts.device;
    return AppContext{d.db,
                      d.store,
                      d.clock,
                      reach,
                      d.http,
                      d.files,
                      parts.session,
                      d.session.roles,
                      d.session,
                      [auth = &d.auth] { return auth->idToken(); },
                      d.guard,
                      parts.toasts,
                      d.settings,
                      nav ? *nav : nowhere,
                      d.auth,
                      parts.push,
                      parts.notifications,
                      parts.callable,
                      parts.printers,
                      parts.images,
                      d.country,
                      parts.picker};
}

// The assembled application's routes over a world's device, with the file storage the
// application always has; the world outlives it.
struct WiredAppForTests {
    explicit WiredAppForTests(TestWorld& world)
        : storage(world.folder() + QStringLiteral("/files"), QString()), parts(deviceOf(world, &storage)),
          wiring(registerAppRoutes(appContextForTests(parts, *world.reach))) {}
    platform::EmbeddedFileStorage storage;
    AppTestParts parts;
    std::unique_ptr<AppWiring> wiring;
};
