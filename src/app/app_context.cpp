/*
 * Collects the running services into one context, mostly as references and pointers, so services
 * and root must outlive the context and its copies.
 */
#include "app/app_context.h"

#include "app/app_services.h"
#include "platform/auth_service.h"
#include "printing/printer_devices.h"
#include "session/callable_functions.h"

AppContext makeAppContext(AppServices& services, Navigator& root) {
    // The token function captures this pointer by value, so it stays usable after this function
    // returns, and it asks the account service again at each call.
    platform::AuthService* auth = &services.auth();
    // The values are matched to AppContext's fields by position: a field added or moved there
    // needs the same change here. reachability() is dereferenced and must not be null by now.
    return AppContext{services.db(),
                      services.store(),
                      services.clock(),
                      *services.reachability(),
                      services.http(),
                      services.files(),
                      services.session(),
                      services.roles(),
                      services.sessionServices(),
                      [auth] { return auth->idToken(); },
                      services.guard(),
                      services.toasts(),
                      services.settings(),
                      root,
                      *auth,
                      services.push(),
                      services.notifications(),
                      services.callable(),
                      services.printers(),
                      services.images(),
                      services.countryDetector(),
                      services.picker(),
                      &services.orderStats()};
}
