/*
 * Maps each sign-in route to its page. registerSessionRoutes gives the route table one builder per
 * entry of routes(), and each builder calls create() with the arguments of that navigation.
 */
#include "session/ui/auth_pages.h"

#include "foundation/navigator.h"
#include "session/auth_routes.h"
#include "session/ui/login_page.h"
#include "session/ui/register_page.h"
#include "session/ui/reset_password_page.h"
#include "session/ui/validation_page.h"
#include "session/ui/verify_phone_page.h"
#include "ui/route_table.h"

namespace AuthPages {

namespace {
// Built on the first call and then shared by handles() and the registration.
const QStringList& routes() {
    static const QStringList r = {AuthRoutes::login,      AuthRoutes::verifyPhone,  AuthRoutes::forgotPassword,
                                  AuthRoutes::validation, AuthRoutes::registration, AuthRoutes::resetPassword};
    return r;
}
}  // namespace

bool handles(const QString& r) {
    return routes().contains(r);
}

QWidget* create(const QString& route, const docdb::Map& args, Navigator& nav, const AuthPageSources& sources) {
    const QString phone = args.value(AuthArgs::phoneNumber).toString();
    const QString token = args.value(AuthArgs::verificationToken).toString();
    if (route == AuthRoutes::login) return new LoginPage(sources, nav);
    if (route == AuthRoutes::verifyPhone) return new VerifyPhonePage(sources, nav);
    if (route == AuthRoutes::forgotPassword) return new ForgotPasswordPage(sources, nav);
    if (route == AuthRoutes::validation) {
        // A reply that is missing or no map becomes an empty map, so the page always receives one.
        const docdb::Value reply = args.value(AuthArgs::reply);
        return new ValidationPage(sources, reply.isMap() ? reply.toMap() : docdb::Map(), args.value(AuthArgs::recovery).toBool(), nav);
    }
    if (route == AuthRoutes::registration) return new RegisterPage(sources, phone, token, nav);
    if (route == AuthRoutes::resetPassword) return new ResetPasswordPage(sources, phone, token, nav);
    // A route added to routes() needs a branch above as well; otherwise it is registered and
    // handled, yet builds no page.
    return nullptr;
}

}  // namespace AuthPages

void registerSessionRoutes(AuthPageSources sources) {
    // Each builder holds its own copies of the route and the sources, because it runs long after
    // this function's argument is gone.
    for (const QString& route : AuthPages::routes())
        RouteTable::add(route, [route, sources](const docdb::Map& args, Navigator& nav) {
            return AuthPages::create(route, args, nav, sources);
        });
}
