#include "app/app_context.h"

#include "catalogue/produit_image_loader.h"
#include "clock/clock.h"
#include "docdb/database.h"
#include "foundation/write_guard_service.h"
#include "notifications/boutique_fcm_service.h"
#include "platform/auth_service.h"
#include "platform/deployment_settings.h"
#include "platform/file_storage.h"
#include "platform/http_client.h"
#include "platform/key_value_store.h"
#include "platform/reachability.h"
#include "printing/printer_transport.h"
#include "session/callable_functions.h"
#include "session/session_user_source.h"
#include "ui/toast_layer.h"

AppContext makeAppContext(platform::Reachability& reachability, Navigator& root) {
    static LocalSessionUserSource session;
    return AppContext{docdb::Database::instance(),
                      platform::KeyValueStore::instance(),
                      platform::clock(),
                      reachability,
                      platform::httpClient(),
                      platform::FileStorage::hasInstance() ? &platform::FileStorage::instance() : nullptr,
                      session,
                      [] { return platform::AuthService::instance().idToken(); },
                      WriteGuardService::I(),
                      ToastCenter::instance(),
                      platform::DeploymentSettings::instance(),
                      root,
                      platform::AuthService::instance(),
                      BoutiqueFcmService::instance(),
                      CallableFunctions::instance(),
                      PrinterTransports::instance(),
                      ProduitImageLoader::instance()};
}
