#include "session/ui/auth_pages.h"

#include "session/auth_navigator.h"
#include "session/ui/login_page.h"
#include "session/ui/register_page.h"
#include "session/ui/reset_password_page.h"
#include "session/ui/validation_page.h"
#include "session/ui/verify_phone_page.h"

namespace AuthPages {

bool handles(const QString& r) {
    return r == AuthRoutes::login || r == AuthRoutes::verifyPhone || r == AuthRoutes::forgotPassword ||
           r == AuthRoutes::validation || r == AuthRoutes::registration || r == AuthRoutes::resetPassword;
}

QWidget* create(const QString& route, const docdb::Map& args, AuthNavigator& nav) {
    const QString phone = args.value(AuthArgs::phoneNumber).toString();
    const QString token = args.value(AuthArgs::verificationToken).toString();
    if (route == AuthRoutes::login) return new LoginPage(nav);
    if (route == AuthRoutes::verifyPhone) return new VerifyPhonePage(nav);
    if (route == AuthRoutes::forgotPassword) return new ForgotPasswordPage(nav);
    if (route == AuthRoutes::validation) {
        const docdb::Value reply = args.value(AuthArgs::reply);
        return new ValidationPage(reply.isMap() ? reply.toMap() : docdb::Map(), args.value(AuthArgs::recovery).toBool(), nav);
    }
    if (route == AuthRoutes::registration) return new RegisterPage(phone, token, nav);
    if (route == AuthRoutes::resetPassword) return new ResetPasswodPage(phone, token, nav);
    return nullptr;
}

}  // namespace AuthPages
