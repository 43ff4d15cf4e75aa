/*
 * Takes a verified phone number to an open session: the account is made by the back end, signed in
 * to, given its records if the account request did not make them, and then loaded into the local
 * store. What succeeded is remembered in accountPassword_, accountEmail_ and records_, so
 * submitting again after a failure does not repeat it while the password is unchanged.
 * ensureAccount and writeRecords close the wait indicator and show their own errors, and submit
 * then only returns the outcome.
 */
#include "session/register_page_state.h"

#include "errors/what_of.h"
#include "foundation/scoped_flag.h"

#include "clock/clock.h"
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
#include "session/boutique.h"
#include "session/entreprise.h"
#include "session/utilisateur.h"
#include "session/verify_phone_state.h"

namespace {
const QString kErrorRegister = QStringLiteral("error_register");
const QString kRegisterError = QStringLiteral("error");
const QString kRegisterUnknown = QStringLiteral("error_unknown");

}  // namespace

RegisterPageState::RegisterPageState(QString phoneNumber, QString verificationToken, const SessionServices& session,
                                     Navigator& navigator, ApiFeedback& feedback, QObject* parent)
    : QObject(parent), phone_(std::move(phoneNumber)), token_(std::move(verificationToken)), session_(session), nav_(navigator),
      feedback_(feedback) {}

// The address derived from the phone number; submit uses it only when the back end has named none.
QString RegisterPageState::email() const { return AuthFormRules::signInEmail(phone_); }

void RegisterPageState::toggleObscured() {
    obscured_ = !obscured_;
    emit obscuredChanged(obscured_);
}

QString RegisterPageState::requiredError(const QString& text) { return AuthFormRules::required(text); }
QString RegisterPageState::passwordError(const QString& password) { return AuthFormRules::password(password); }
QString RegisterPageState::confirmationError(const QString& password, const QString& confirmation) {
    return AuthFormRules::confirmation(password, confirmation);
}

// Uses the same rules as the field messages, so submit cannot accept a form that still shows an
// error.
bool RegisterPageState::isValid() const {
    return requiredError(nom_).isEmpty() && requiredError(entreprise_).isEmpty() && passwordError(password_).isEmpty() &&
           confirmationError(password_, confirmation_).isEmpty();
}

// Sent twice at most: inside the account request, and alone to the records path if that request
// made no records. The names are trimmed, the phone goes as it was given.
docdb::Map RegisterPageState::recordFields() const {
    namespace UK = UtilisateurKeys;
    docdb::Map body;
    body.insert(UK::nom, nom_.trimmed());
    body.insert(UK::entreprise, entreprise_.trimmed());
    body.insert(UK::telephone, phone_);
    return body;
}

// The account and its records in one request: the back end makes both or neither. An older
// back end makes the account only (or resumes a half-made one) and the records follow.
QCoro::Task<RegisterPageState::AccountStep> RegisterPageState::ensureAccount(ScopedWait& wait) {
    // An earlier submit already made the account with this password. A changed password does not
    // match and sends the request again.
    if (!accountPassword_.isEmpty() && accountPassword_ == password_) co_return AccountStep::Created;
    docdb::Map body = recordFields();
    body.insert(VerifyApi::phoneNumber, phone_);
    body.insert(QStringLiteral("password"), password_);
    body.insert(VerifyApi::verificationToken, token_);
    ApiService api(session_.http);
    docdb::Map answer;
    try {
        const ApiReply reply = co_await api.post(RegisterApi::path, body);
        // A reply that is not a map still counts as success. The answer stays empty, so the
        // derived e-mail is used and the records are written separately.
        if (reply.body.isMap()) answer = reply.body.toMap();
    } catch (const ApiHttpFailure& f) {
        const auto& r = f.reply();
        // An account left without its records by an earlier attempt: the back end has set the
        // password we sent, so signing in completes it.
        if (r && r->status == RegisterApi::conflictStatus && r->body.isMap() &&
            r->body.toMap().value(RegisterApi::resumable).toBool()) {
            // The conflict's body stands in for a normal answer, and the e-mail and shop it may
            // hold are read below in the same way.
            answer = r->body.toMap();
        } else {
            wait.close();
            // A 4xx refusal such as 422 is shown in the back end's words when it gave some. A 503,
            // or a failure without a reply, gets the general message.
            if (r && r->status >= 400 && r->status < 500)
                feedback_.showError(ApiService::friendlyApiError(r->body, kRegisterUnknown), T(kErrorRegister));
            else
                feedback_.showError(T(kRegisterUnknown), T(kRegisterError));
            co_return AccountStep::Failed;
        }
    }
    // Set only once the request has succeeded or resumed; after a failure it keeps its old value
    // and the next submit asks again.
    accountPassword_ = password_;
    // The account's name as the back end made it, at its own domain.
    const docdb::Value email = answer.value(QStringLiteral("email"));
    if (email.isString() && !email.toString().isEmpty()) {
        accountEmail_ = email.toString();
        // Passes the domain on, so that later sign-ins from this device can build the same
        // address.
        SignInDomain::learnFromEmail(session_.store, accountEmail_);
    }
    const docdb::Value shop = answer.value(UtilisateurKeys::boutique);
    // A shop in the answer shows that the records were made along with the account, which lets
    // submit skip writeRecords.
    if (shop.isMap()) {
        records_.written = true;
        records_.shop = Boutique::fromJson(shop.toMap().value(UtilisateurKeys::id).toString(), shop.toMap());
    }
    co_return AccountStep::Created;
}

// Needs the account to be signed in already, since the request carries its identity token.
QCoro::Task<RegisterPageState::RecordsStep> RegisterPageState::writeRecords(ScopedWait& wait, platform::AuthService& auth) {
    namespace UK = UtilisateurKeys;
    const docdb::Map body = recordFields();
    RecordsStep step;
    // Filled only by an HTTP failure. A token that cannot be had, or another exception, leaves it
    // empty and leads to the general message.
    std::optional<ApiReply> refused;
    try {
        const QString token = co_await auth.idToken();
        ApiService api(session_.http);
        const ApiReply reply = co_await api.post(RegisterApi::recordsPath, body, token);
        const docdb::Value shop = reply.body.isMap() ? reply.body.toMap().value(UK::boutique) : docdb::Value();
        if (shop.isMap()) step.shop = Boutique::fromJson(shop.toMap().value(UK::id).toString(), shop.toMap());
        // The reply itself proves the writing, even when it names no shop; submit then sets no
        // favourite.
        step.written = true;
        co_return step;
    } catch (const ApiHttpFailure& f) {
        refused = f.reply();
    } catch (...) {
        qCWarning(lcSession) << "registration: the account's records not written:" << dorvik::whatOf(std::current_exception());
    }
    // The server's refusal at once, in its words when it gave some.
    wait.close();
    if (refused && refused->status >= 400 && refused->status < 500)
        feedback_.showError(ApiService::friendlyApiError(refused->body, kRegisterUnknown), T(kErrorRegister));
    else
        feedback_.showError(T(kRegisterUnknown), T(kRegisterError));
    // Returned with written still false, which tells submit to stop.
    co_return step;
}

QCoro::Task<RegisterPageState::Outcome> RegisterPageState::submit() {
    // A second tap while a submit is running is turned away like an invalid form, without a
    // message.
    if (busy_ || !isValid()) co_return Outcome::Invalid;
    ScopedFlag busy(busy_);
    ScopedWait wait(feedback_);

    co_await SignInDomain::ensure(session_);
    const AccountStep step = co_await ensureAccount(wait);
    // ensureAccount has already closed the indicator and shown the reason.
    if (step == AccountStep::Failed) co_return Outcome::Failed;

    auto& auth = session_.auth;
    // Named before the await: a conditional's temporary inside a co_await is freed twice by GCC 12.
    const QString accountEmail = accountEmail_.isEmpty() ? email() : accountEmail_;
    try {
        // Done on each submit, even when the account dates from an earlier one, because writing
        // the records and reading the user's data need a signed-in account.
        co_await auth.signIn(accountEmail, password_);
    } catch (const platform::AuthError& e) {
        wait.close();
        const QString code = e.code();
        // Two codes have messages of their own under the registration title; the others share the
        // general one.
        if (code == QLatin1String(platform::AuthCode::WeakPassword))
            feedback_.showError(T(QStringLiteral("error_weak_password")), T(kErrorRegister));
        else if (code == QLatin1String(platform::AuthCode::EmailAlreadyInUse))
            feedback_.showError(T(QStringLiteral("error_email_already_in_use")), T(kErrorRegister));
        else
            feedback_.showError(T(kRegisterUnknown), T(kRegisterError));
        co_return Outcome::Failed;
    } catch (...) {
        qCWarning(lcSession) << "registration: signing in to the new account failed:" << dorvik::whatOf(std::current_exception());
        wait.close();
        feedback_.showError(T(kRegisterUnknown), T(kRegisterError));
        co_return Outcome::Failed;
    }

    // A failed attempt is stored with written false, so the next submit tries the records again; a
    // successful one is not sent twice.
    if (!records_.written) records_ = co_await writeRecords(wait, auth);
    const RecordsStep records = records_;
    if (!records.written) co_return Outcome::Failed;
    try {
        // The network is turned on first, as the refresh that follows reads the user's data from
        // the server.
        co_await session_.db.enableNetwork();
        co_await AuthSession::updateUserLocalData(session_);
        // The new shop becomes the favourite, so the dashboard has a current shop. Without one in
        // the reply, the favourite is left alone.
        if (records.shop) AuthSession::setFavorisStore(session_, *records.shop);
        AuthSession::markConnected(session_);
    } catch (...) {
        // The account and its records exist by now and stay remembered, so another submit only has
        // to sign in and open the session.
        qCWarning(lcSession) << "registration: the session not opened:" << dorvik::whatOf(std::current_exception());
        wait.close();
        feedback_.showError(T(kRegisterUnknown), T(kRegisterError));
        co_return Outcome::Failed;
    }
    wait.close();
    // The registration pages are replaced, so going back does not return to a form already used.
    nav_.replaceAll(ShellRoutes::dashboard);
    co_return Outcome::Registered;
}

void RegisterPageState::openLogin() { nav_.push(AuthRoutes::login); }
