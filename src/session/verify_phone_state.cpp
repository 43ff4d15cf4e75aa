/*
 * Requests a code for a typed number and opens the code page with the server's reply. setPhone
 * must come first, since sendCode checks the national part and requestBody sends the full number
 * built from it. The next page is opened only when the reply itself names a number, which
 * replyPhone extracts for both pages.
 */
#include "session/verify_phone_state.h"

#include "foundation/scoped_flag.h"

#include "foundation/app_translations.h"
#include "session/api_service.h"
#include "session/auth_form_rules.h"
#include "foundation/navigator.h"
#include "session/auth_routes.h"

#include <memory>

// Checks the kind at each level, so a reply of another shape gives an empty string. {"user":
// {"phone_number": " 600 "}} gives "600", while the number 600 in place of the text gives nothing.
QString VerifyApi::replyPhone(const docdb::Value& reply) {
    if (!reply.isMap()) return {};
    const docdb::Value user = reply.toMap().value(VerifyApi::user);
    if (!user.isMap()) return {};
    const docdb::Value phone = user.toMap().value(VerifyApi::phoneNumber);
    return phone.isString() ? phone.toString().trimmed() : QString();
}

VerifyPhoneState::VerifyPhoneState(bool recovery, Navigator& navigator, ApiFeedback& feedback, platform::HttpClient& http, QObject* parent)
    : QObject(parent), recovery_(recovery), nav_(navigator), feedback_(feedback), http_(http) {}

void VerifyPhoneState::setPhone(const QString& dialCode, const QString& national) {
    // Kept apart from the full number so that the required check sees what was typed, whatever the
    // dial code adds.
    national_ = national;
    phone_ = AuthFormRules::fullNumber(dialCode, national);
}

QString VerifyPhoneState::phoneError(const QString& national) { return AuthFormRules::required(national); }

docdb::Map VerifyPhoneState::requestBody() const {
    docdb::Map body;
    body.insert(VerifyApi::phoneNumber, phone_);
    // Registration leaves the key out altogether; it is not sent as false.
    if (recovery_) body.insert(VerifyApi::forgotPassword, true);
    return body;
}

QCoro::Task<bool> VerifyPhoneState::sendCode() {
    if (busy_ || !phoneError(national_).isEmpty()) co_return false;
    ScopedFlag busy(busy_);
    // Separate from the reply because an empty map cannot tell a refusal from a success whose body
    // is not a map; the latter goes on to the number check.
    auto sent = std::make_shared<bool>(false);
    auto reply = std::make_shared<docdb::Map>();
    std::function<void(const docdb::Value&)> onSuccess = [sent, reply](const docdb::Value& body) {
        if (body.isMap()) *reply = body.toMap();
        *sent = true;
    };
    ApiService api(http_);
    const docdb::Map body = requestBody();
    co_await api.submitForm(body, VerifyApi::sendCode, onSuccess, feedback_, VerifyApi::sendFailedKey);
    if (!*sent) co_return false;
    // Both the code check and the page after it need the number the server answered.
    if (VerifyApi::replyPhone(docdb::Value(docdb::Map(*reply))).isEmpty()) {
        feedback_.showError(AppTranslations::tr(VerifyApi::sendFailedKey), AppTranslations::tr(QStringLiteral("error")));
        co_return false;
    }
    // Emptied only once the number is confirmed, so a failed sending keeps the typed number for
    // another try.
    phone_.clear();
    national_.clear();
    emit cleared();
    docdb::Map args;
    args.insert(AuthArgs::reply, docdb::Value(docdb::Map(*reply)));
    args.insert(AuthArgs::recovery, recovery_);
    nav_.push(AuthRoutes::validation, args);
    co_return true;
}

void VerifyPhoneState::openLogin() { nav_.push(AuthRoutes::login); }
void VerifyPhoneState::back() { nav_.back(); }
