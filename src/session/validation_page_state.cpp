/*
 * Exchanges a typed code for a token and carries that token to the next page. The reply held since
 * construction supplies the phone number, both for the request and for the page that follows.
 * verify drives it: it checks the code, posts requestBody, waits for the callback to fill the
 * token, then lets the recovery flag choose the route.
 */
#include "session/validation_page_state.h"

#include "foundation/scoped_flag.h"

#include "session/api_service.h"
#include "session/auth_form_rules.h"
#include "foundation/navigator.h"
#include "session/auth_routes.h"
#include "session/verify_phone_state.h"

#include <memory>

ValidationPageState::ValidationPageState(docdb::Map reply, bool recovery, Navigator& navigator, ApiFeedback& feedback, platform::HttpClient& http,
                                         QObject* parent)
    : QObject(parent), reply_(std::move(reply)), recovery_(recovery), nav_(navigator), feedback_(feedback), http_(http) {}

QString ValidationPageState::phoneNumber() const { return VerifyApi::replyPhone(docdb::Value(docdb::Map(reply_))); }

bool ValidationPageState::codeOnConsole() const {
    return reply_.value(VerifyApi::delivery).toString() == VerifyApi::consoleDelivery;
}

// Its length and form are the server's to check.
QString ValidationPageState::codeError(const QString& code) { return AuthFormRules::required(code); }

docdb::Map ValidationPageState::requestBody() const {
    docdb::Map body;
    body.insert(VerifyApi::phoneNumber, phoneNumber());
    // Spaces around a pasted code are dropped here: " 1234 " is sent as "1234".
    body.insert(VerifyApi::verificationCode, code_.trimmed());
    return body;
}

QCoro::Task<bool> ValidationPageState::verify() {
    if (busy_ || !codeError(code_).isEmpty()) co_return false;
    // Held across the wait below, so a second tap during the request leaves at the check above.
    ScopedFlag busy(busy_);
    // Stays unset unless the success callback runs, which is how a refusal is recognised after the
    // wait. Shared ownership keeps the slot alive as long as the callback holds it.
    auto token = std::make_shared<std::optional<QString>>();
    std::function<void(const docdb::Value&)> onSuccess = [token](const docdb::Value& body) {
        *token = body.isMap() ? body.toMap().value(VerifyApi::verificationToken).toString() : QString();
    };
    ApiService api(http_);
    const docdb::Map body = requestBody();
    co_await api.submitForm(body, VerifyApi::verifyCode, onSuccess, feedback_, VerifyApi::verifyFailedKey);
    if (!*token) co_return false;  // the code stays typed for another try
    docdb::Map args;
    args.insert(AuthArgs::phoneNumber, phoneNumber());
    args.insert(AuthArgs::verificationToken, **token);
    nav_.push(recovery_ ? AuthRoutes::resetPassword : AuthRoutes::registration, args);
    co_return true;
}

void ValidationPageState::openLogin() { nav_.push(AuthRoutes::login); }
void ValidationPageState::back() { nav_.back(); }
