/*
 * Holds what is typed on the sign-in page and carries the sign-in through to the dashboard. The
 * steps of signIn depend on each other: the network comes on, the server's domain is settled, the
 * account is authenticated, its user document is checked, and the local session is filled and
 * marked connected. A step that fails ends the attempt with an Outcome. Once the wait indicator is
 * up, it is closed before an error is shown or another page opened.
 */
#include "session/login_page_state.h"

#include "errors/what_of.h"
#include "foundation/scoped_flag.h"

#include <QDebug>

#include "docdb/database.h"
#include "foundation/app_translations.h"
#include "platform/auth_service.h"
#include "session/api_service.h"
#include "session/auth_form_rules.h"
#include "session/session_log.h"
#include "session/session_services.h"
#include "session/sign_in_domain.h"
#include "foundation/navigator.h"
#include "session/auth_routes.h"
#include "session/auth_session.h"
#include "session/utilisateur.h"

namespace {
const QString kErrorLogin = QStringLiteral("error_login");
const QString kError = QStringLiteral("error");
const QString kUnknown = QStringLiteral("error_unknown");
const QString kProfileMissing = QStringLiteral("error_user_profile_missing");
}  // namespace

// Returns translation keys, not texts. Three codes have their own message under the sign-in title;
// any other code gets the general message and the general title.
AuthFailureText signInFailureText(const QString& code) {
    if (code == QLatin1String(platform::AuthCode::UserNotFound)) return {QStringLiteral("error_user_not_found"), kErrorLogin};
    if (code == QLatin1String(platform::AuthCode::WrongPassword)) return {QStringLiteral("error_wrong_password"), kErrorLogin};
    if (code == QLatin1String(platform::AuthCode::InvalidCredential))
        return {QStringLiteral("error_invalid_credentials"), kErrorLogin};
    return {kUnknown, kError};
}

LoginPageState::LoginPageState(const SessionServices& session, Navigator& navigator, ApiFeedback& feedback, QObject* parent)
    : QObject(parent), session_(session), nav_(navigator), feedback_(feedback) {}

void LoginPageState::setPhone(const QString& dialCode, const QString& national) {
    // Both forms are needed: signIn checks the national part, so a dial code alone does not pass
    // for a number, while the full number makes the e-mail.
    national_ = national;
    phone_ = AuthFormRules::fullNumber(dialCode, national);
}

void LoginPageState::toggleObscured() {
    obscured_ = !obscured_;
    emit obscuredChanged(obscured_);
}

QString LoginPageState::phoneError(const QString& national) { return AuthFormRules::required(national); }
QString LoginPageState::passwordError(const QString& password) { return AuthFormRules::required(password); }

QString LoginPageState::email() const { return AuthFormRules::signInEmail(phone_); }

QCoro::Task<LoginPageState::Outcome> LoginPageState::signIn() {
    // A second tap during a running sign-in gets the same silent Invalid as an empty field.
    if (busy_) co_return Outcome::Invalid;
    if (!phoneError(national_).isEmpty() || !passwordError(password_).isEmpty())
        co_return Outcome::Invalid;
    // Copied before the first await, so typing while the request runs does not change the
    // credentials of this attempt.
    const QString phone = phone_;
    const QString pass = password_;
    // Lives as long as the coroutine, so each exit below releases the page for another attempt.
    ScopedFlag busy(busy_);

    try {
        co_await session_.db.enableNetwork();
    } catch (...) {
        // The page says the network is off; no other detail helps the person.
        qCWarning(lcSession) << "sign-in: the network could not be turned on:" << dorvik::whatOf(std::current_exception());
        // Leaves before the wait indicator exists and shows no error itself; the caller learns of
        // it from the outcome alone.
        co_return Outcome::NetworkOff;
    }
    ScopedWait wait(feedback_);
    // The e-mail is named at the server's own domain, which it may have to tell first.
    co_await SignInDomain::ensure(session_);
    // Worked out only after the domain is settled. Built earlier, the address could carry a domain
    // the server does not use.
    const QString mail = AuthFormRules::signInEmail(phone);
    auto& auth = session_.auth;
    platform::AuthUser user;
    try {
        user = co_await auth.signIn(mail, pass);
    } catch (const platform::AuthError& e) {
        // Errors of the authentication service carry a code that picks the message; anything else
        // thrown falls to the general one below and is logged.
        wait.close();
        const AuthFailureText t = signInFailureText(e.code());
        feedback_.showError(T(t.messageKey), T(t.titleKey));
        co_return Outcome::Failed;
    } catch (...) {
        qCWarning(lcSession) << "sign-in failed:" << dorvik::whatOf(std::current_exception());
        wait.close();
        feedback_.showError(T(kUnknown), T(kError));
        co_return Outcome::Failed;
    }

    try {
        // An account without its user document (a registration cut short) has no session to
        // open: sign it out again rather than open a dashboard that cannot load.
        const docdb::DocumentSnapshot snap = co_await Utilisateur::find(session_.db, user.uid).get();
        if (!snap.exists()) {
            try {
                co_await auth.signOut();
            } catch (const std::exception& e) {
                // A failed sign-out is only logged, so the person still reads the real reason, the
                // missing profile.
                qWarning() << "sign-in: signing out an account without its profile failed:" << e.what();
            }
            wait.close();
            feedback_.showError(T(kProfileMissing), T(kErrorLogin));
            co_return Outcome::Refused;
        }
        // Fills the local store from the server; whether a local user is there afterwards decides
        // if the session goes on.
        co_await AuthSession::updateUserLocalData(session_);
        if (!AuthSession::hasLocalUser(session_)) {
            // The refresh found the account disabled and ended the session.
            wait.close();
            // No error is shown on this path; the person is taken back to the login page.
            nav_.replaceAll(AuthRoutes::login);
            co_return Outcome::SessionEnded;
        }
        // Reached only with a local user present, so an ended session is not marked connected.
        AuthSession::markConnected(session_);
    } catch (...) {
        // Covers the profile read, the refresh and the marking alike: the person gets the general
        // message and the log keeps the cause.
        qCWarning(lcSession) << "sign-in: the session not opened:" << dorvik::whatOf(std::current_exception());
        wait.close();
        feedback_.showError(T(kUnknown), T(kError));
        co_return Outcome::Failed;
    }
    wait.close();
    // Replaces the pages instead of pushing, so going back does not return to the sign-in form;
    // the two openers below push and keep it underneath.
    nav_.replaceAll(ShellRoutes::dashboard);
    co_return Outcome::SignedIn;
}

void LoginPageState::openForgotPassword() { nav_.push(AuthRoutes::forgotPassword); }
void LoginPageState::openRegistration() { nav_.push(AuthRoutes::verifyPhone); }
