/*
 * Checks a new password, sends it to the back end with the verification token, and tells the page
 * when it was accepted. The setters fill the two fields, reset() validates them and posts
 * requestBody(), and success empties them before the signals go out. A refused or failed request
 * leaves both fields as typed, so the person can try again.
 */
#include "session/reset_password_state.h"

#include "foundation/scoped_flag.h"

#include "session/api_service.h"
#include "session/session_services.h"
#include "session/auth_form_rules.h"
#include "session/sign_in_domain.h"
#include "foundation/navigator.h"
#include "session/auth_routes.h"
#include "session/verify_phone_state.h"

#include <memory>

ResetPasswordState::ResetPasswordState(QString phoneNumber, QString verificationToken, const SessionServices& session,
                                       Navigator& navigator, ApiFeedback& feedback, QObject* parent)
    : QObject(parent), phoneNumber_(std::move(phoneNumber)), token_(std::move(verificationToken)), nav_(navigator),
      feedback_(feedback), session_(session) {}

void ResetPasswordState::toggleObscured() {
    obscured_ = !obscured_;
    emit obscuredChanged(obscured_);
}

QString ResetPasswordState::passwordError(const QString& password) { return AuthFormRules::password(password); }

QString ResetPasswordState::confirmationError(const QString& password, const QString& confirmation) {
    return AuthFormRules::confirmation(password, confirmation);
}

// Both e-mail forms are derived from the phone number at the moment of the call, which is why
// reset() builds the body only after the sign-in domain has been ensured.
docdb::Map ResetPasswordState::requestBody() const {
    docdb::Map body;
    body.insert(ResetApi::password, password_);
    body.insert(ResetApi::passwordConfirmation, confirmation_);
    body.insert(VerifyApi::phoneNumber, phoneNumber_.trimmed());
    body.insert(ResetApi::email, AuthFormRules::signInEmail(phoneNumber_));
    body.insert(ResetApi::email2, AuthFormRules::signInEmailShort(phoneNumber_));
    body.insert(VerifyApi::verificationToken, token_);
    return body;
}

QCoro::Task<bool> ResetPasswordState::reset() {
    // A second call while one is waiting returns false at once and sends nothing, as do fields
    // that fail their rules.
    if (busy_ || !passwordError(password_).isEmpty() || !confirmationError(password_, confirmation_).isEmpty())
        co_return false;
    ScopedFlag busy(busy_);
    co_await SignInDomain::ensure(session_);  // the body names the account at the server's domain
    // Success is known only through the callback, so the flag starts false and stays so unless the
    // callback runs. Callback and coroutine share its ownership.
    auto done = std::make_shared<bool>(false);
    std::function<void(const docdb::Value&)> onSuccess = [done](const docdb::Value&) { *done = true; };
    ApiService api(session_.http);
    const docdb::Map body = requestBody();
    co_await api.submitForm(body, ResetApi::path, onSuccess, feedback_, ResetApi::failedKey);
    if (!*done) co_return false;
    password_.clear();
    confirmation_.clear();
    emit cleared();
    emit passwordChanged();
    co_return true;
}

void ResetPasswordState::openLogin() { nav_.push(AuthRoutes::login); }
void ResetPasswordState::back() { nav_.back(); }
