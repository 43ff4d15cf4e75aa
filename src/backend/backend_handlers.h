#pragma once

#include "backend/backend_context.h"
#include "backend/user_rights.h"
#include "roles/user_action.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace backend {

// One coroutine per endpoint. Parameters by value: they outlive the first suspension.
using Handler = QCoro::Task<ApiAnswer> (*)(std::shared_ptr<BackendContext>, ApiRequest);

QCoro::Task<ApiAnswer> handleSendCode(std::shared_ptr<BackendContext> ctx, ApiRequest req);
QCoro::Task<ApiAnswer> handleVerifyCode(std::shared_ptr<BackendContext> ctx, ApiRequest req);
QCoro::Task<ApiAnswer> handleResetPassword(std::shared_ptr<BackendContext> ctx, ApiRequest req);
QCoro::Task<ApiAnswer> handleRegister(std::shared_ptr<BackendContext> ctx, ApiRequest req);
QCoro::Task<ApiAnswer> handleLogout(std::shared_ptr<BackendContext> ctx, ApiRequest req);
QCoro::Task<ApiAnswer> handleDeleteUser(std::shared_ptr<BackendContext> ctx, ApiRequest req);
// "user/create": the users page's new user, account and record, by a manager of the enterprise.
QCoro::Task<ApiAnswer> handleCreateUser(std::shared_ptr<BackendContext> ctx, ApiRequest req);
// "user/register/records": a new account's enterprise, default shop and root user record,
// written once by the account itself right after "user/register" (the tills that do not send
// them with "user/register").
QCoro::Task<ApiAnswer> handleRegisterRecords(std::shared_ptr<BackendContext> ctx, ApiRequest req);
// "config": what a device needs of this deployment before anyone signs in (the sign-in domain).
QCoro::Task<ApiAnswer> handleConfig(std::shared_ptr<BackendContext> ctx, ApiRequest req);

// The fields of a new enterprise's records ("nom", "entreprise", "telephone"), checked against
// the account whose number was proved; error set to the answer when they are refused.
struct Registration {
    QString nom;
    QString entreprise;
    QString telephone;
    std::optional<ApiAnswer> error;
};
Registration registrationOf(const BackendContext& ctx, const docdb::Map& body, const platform::AuthUser& account);
// Writes the enterprise, its default shop and the account's root user record in one batch, or
// nothing when the record is there already; answers {"boutique": the shop}. Throws when the
// batch fails.
QCoro::Task<ApiAnswer> writeRegistrationRecords(std::shared_ptr<BackendContext> ctx, Registration r, platform::AuthUser account);

// The shared server's accounts, for devices that sign in against it ("auth/..."): sign-in and
// sign-up answer an id token and the refresh token the device keeps; "auth/token" trades the
// refresh token for a fresh id token; "auth/password" and "auth/delete" need a sign-in of the
// last five minutes.
QCoro::Task<ApiAnswer> handleAuthSignIn(std::shared_ptr<BackendContext> ctx, ApiRequest req);
QCoro::Task<ApiAnswer> handleAuthSignUp(std::shared_ptr<BackendContext> ctx, ApiRequest req);
QCoro::Task<ApiAnswer> handleAuthToken(std::shared_ptr<BackendContext> ctx, ApiRequest req);
QCoro::Task<ApiAnswer> handleAuthPassword(std::shared_ptr<BackendContext> ctx, ApiRequest req);
QCoro::Task<ApiAnswer> handleAuthDelete(std::shared_ptr<BackendContext> ctx, ApiRequest req);

// The users page's reset of another user's password: Bearer of a manager of the same
// enterprise instead of a verification token.
QCoro::Task<ApiAnswer> resetPasswordAsManager(std::shared_ptr<BackendContext> ctx, ApiRequest req, docdb::Map body);
// The password rules shared by reset and registration; the 422 to answer, if any.
std::optional<ApiAnswer> checkNewPassword(const QString& password, const std::optional<QString>& confirmation);

// The caller of a request that needs a signed-in user: a valid, unrevoked id token of an
// account whose user record exists, names an enterprise and is not deactivated.
struct Caller {
    QString uid;
    QString entrepriseId;
    qint64 generation = 0;  // the token's session generation
    docdb::Map record;  // utilisateurs/<uid>
};
struct CallerCheck {
    std::optional<Caller> caller;
    ApiAnswer refusal;  // 401; 503 when the accounts could not be read without a usable token, 403 otherwise
};
QCoro::Task<CallerCheck> checkCaller(std::shared_ptr<BackendContext> ctx, QByteArray authorization);
// checkCaller in its two halves: the token and its account, which read no documents, and the
// user record, read from the given store (a request worker's own).
struct AccountCheck {
    QString uid;        // empty: refused
    ApiAnswer refusal;  // 401; 503 when the accounts could not be read
    qint64 generation = 0;  // the token's session generation
};
AccountCheck checkAccount(const BackendContext& ctx, const QByteArray& authorization);
QCoro::Task<CallerCheck> checkUserRecord(docdb::Database db, QString uid);

// A caller who may manage the users of his enterprise, with his rights.
struct Manager {
    Caller caller;
    UserRights rights;
};
struct ManagerCheck {
    std::optional<Manager> manager;
    ApiAnswer refusal;
};
QCoro::Task<ManagerCheck> checkManager(std::shared_ptr<BackendContext> ctx, QByteArray authorization);

// An international number: "+", the dial code, then the number (8 to 15 digits in all).
bool plausiblePhone(const QString& phone);

// Whether a user (its utilisateurs/<uid> record) may take an action: root or no personal code
// may do everything; otherwise the enterprise's stored role of that name, else the built-in one.
QCoro::Task<bool> callerMay(std::shared_ptr<BackendContext> ctx, docdb::Map userDoc, QString entrepriseId, UserAction action);

// "mobile-money/create" and "mobile-money/status": the provider is reached from here only,
// with the shop's own or the platform's credentials, which no device holds.
QCoro::Task<ApiAnswer> handleMobileMoneyCreate(std::shared_ptr<BackendContext> ctx, ApiRequest req);
QCoro::Task<ApiAnswer> handleMobileMoneyStatus(std::shared_ptr<BackendContext> ctx, ApiRequest req);

// "callable/<name>": {"data": request} in, {"result": map} or {"error": {"code", "message"}} out;
// an unknown name is "not-found". The product assistant's jobs and the shops' mobile-money
// overview and payouts start here.
QCoro::Task<ApiAnswer> handleCallable(std::shared_ptr<BackendContext> ctx, ApiRequest req);
ApiAnswer callableError(int status, const QString& code, const QString& message);
ApiAnswer callableResult(const docdb::Map& result);

// "getBoutiqueDjomyOverview" {"boutiqueId"}: a shop's payments, payouts and figures, and
// whether the caller may ask a payout. For a caller of the shop's enterprise (a user bound to
// a shop: that shop only) who may see the sales.
QCoro::Task<ApiAnswer> boutiqueDjomyOverview(std::shared_ptr<BackendContext> ctx, Caller caller, docdb::Map request);
// "requestBoutiqueDjomyPayout": the same caller, an administrator of the shop's own
// credentials, asking at most what is left; checked and recorded under the shop's payout lock,
// then handed to the payout executor.
QCoro::Task<ApiAnswer> requestBoutiqueDjomyPayout(std::shared_ptr<BackendContext> ctx, Caller caller, docdb::Map request);

// "sms/send": a text to one number, or to a few at once, from the shop's own SMS account, else
// the system's; a refusal carries the SMS API's status text.
QCoro::Task<ApiAnswer> handleSmsSend(std::shared_ptr<BackendContext> ctx, ApiRequest req);
// "sms/campaign" {"boutique_id", "message", "to"}: one text to many customers from the shop's
// own account only, for a caller of its enterprise who may manage the social networks; sent in
// batches of 30 numbers, 500 ms apart, stopping at the first refusal. Answers "sent_count",
// the numbers of the accepted batches.
QCoro::Task<ApiAnswer> handleSmsCampaign(std::shared_ptr<BackendContext> ctx, ApiRequest req);

// Remote customer displays. "customer-display/pair": a display's code for a display token,
// refused alike for every bad code and limited per address; "customer-display/state": the
// shop's last published state for a display token; "customer-display/revoke": a manager of
// the shop ends its paired displays and, asked to, its code.
QCoro::Task<ApiAnswer> handleCustomerDisplayPair(std::shared_ptr<BackendContext> ctx, ApiRequest req);
QCoro::Task<ApiAnswer> handleCustomerDisplayState(std::shared_ptr<BackendContext> ctx, ApiRequest req);
QCoro::Task<ApiAnswer> handleCustomerDisplayRevoke(std::shared_ptr<BackendContext> ctx, ApiRequest req);

// The account a verified number names, if any.
QCoro::Task<std::optional<platform::AuthUser>> accountOf(std::shared_ptr<BackendContext> ctx, QString phone);

// Whether utilisateurs/<uid> exists: an account without it is a registration left half-way.
QCoro::Task<bool> hasUserDocument(std::shared_ptr<BackendContext> ctx, QString uid);

// Texts of the replies (the back end answers in French, the default language).
namespace BackendText {
inline const QString codeSms = QStringLiteral("Votre code de vérification Dorvik : %1");
inline const QString consoleLine = QStringLiteral("Code de vérification pour %1: %2");
inline const QString codeExpired = QStringLiteral("Le code a expiré. Demandez-en un nouveau.");
inline const QString tooManyAttempts = QStringLiteral("Trop d'essais. Demandez un nouveau code.");
inline const QString tooManyRequests = QStringLiteral("Trop de demandes. Réessayez dans %1 min.");
inline const QString phoneLocked = QStringLiteral("Trop de codes erronés pour ce numéro. Réessayez dans %1 min.");
inline const QString noDialCode = QStringLiteral("The phone number must be international: \"+\", the dial code, then the number.");
inline const QString invalidPhoneNumber = QStringLiteral("Ce numéro de téléphone n'existe pas : vérifiez l'indicatif du pays et le numéro.");
inline const QString smsNotSent = QStringLiteral("Le SMS n'a pas pu être envoyé. Réessayez plus tard.");
inline const QString smsNotConfigured = QStringLiteral("Ce serveur n'envoie pas de SMS : aucun code ne peut être envoyé.");
inline const QString confirmationMismatch = QStringLiteral("The password confirmation does not match.");
inline const QString tooShort = QStringLiteral("The password must be at least 6 characters.");
inline const QString emailMismatch = QStringLiteral("The e-mail does not belong to the phone number.");
inline const QString passwordChanged = QStringLiteral("Mot de passe modifié.");
inline const QString notConfigured = QStringLiteral("The sign-in e-mail domain is not configured.");
inline const QString loggedOut = QStringLiteral("L'utilisateur a été déconnecté et son compte désactivé.");
inline const QString activated = QStringLiteral("Le compte de l'utilisateur a été activé.");
inline const QString accountDeleted = QStringLiteral("Le compte a été supprimé.");
inline const QString phoneUnproven = QStringLiteral("Un compte de numéro se crée avec le jeton de vérification de ce numéro.");
inline const QString tooManySignIns = QStringLiteral("Trop d'essais. Réessayez dans %1 min.");
}  // namespace BackendText

}  // namespace backend
