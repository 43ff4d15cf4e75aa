/*
 * Carries out the manager's actions on a shop's users and reports each result as a UserOutcome for
 * the page to show. Input and rights checks come before the first request or write. Creating,
 * deleting and resetting a password go to the back end with the manager's token; an edit writes
 * the user's document through the write guard, and a status change does both. A credit payment
 * instead goes through a ledger batch. The coroutines take their arguments by value but read the
 * service's members after waiting, so the service must outlive every task it has started.
 */
#include "users/users_service.h"

#include "clock/clock.h"
#include "docdb/database.h"
#include "foundation/app_translations.h"
#include "foundation/money_keypad.h"
#include "platform/auth_service.h"
#include "roles/role_permission_service.h"
#include "session/api_service.h"
#include "session/auth_form_rules.h"
#include "session/sms_message.h"
#include "users/user_codes.h"

#include <QUrl>

namespace UK = UtilisateurKeys;

namespace {
const QString kAccessDenied = QStringLiteral("access_denied");
const QString kCreationError = QStringLiteral("account_creation_error");

// Gives an empty string when the body is no map or its "error" is no string, so the comparisons on
// the code simply do not match.
QString errorCodeOf(const ApiReply& reply) {
    const docdb::Value code = reply.body.isMap() ? reply.body.toMap().value(QStringLiteral("error")) : docdb::Value();
    return code.isString() ? code.toString() : QString();
}

// Maps a failed creation to a message, the HTTP status before the error code: a 403 reads as
// access denied whatever the body says. No reply at all means the request failed without an HTTP
// answer.
UserOutcome creationRefusal(const std::optional<ApiReply>& reply) {
    if (!reply) return UserOutcome::failure(QStringLiteral("unknown_error_occurred"));
    const QString code = errorCodeOf(*reply);
    if (reply->status == 403) return UserOutcome::failure(kAccessDenied);
    if (reply->status == 409) return UserOutcome::failure(QStringLiteral("account_already_exists_phone"), kCreationError);
    if (code == QLatin1String("invalid_password") || code == QLatin1String(platform::AuthCode::WeakPassword))
        return UserOutcome::failure(QStringLiteral("password_too_weak"), kCreationError);
    if (code == QLatin1String("invalid_commission")) return UserOutcome::failure(UsersText::badCommission);
    UserOutcome out = UserOutcome::failure(QStringLiteral("unknown_error_occurred"));
    const docdb::Value message = reply->body.isMap() ? reply->body.toMap().value(QStringLiteral("message")) : docdb::Value();
    // For a refusal not recognised above, the back end's own message takes the place of the
    // general one.
    if (message.isString()) out.text = message.toString();
    return out;
}
}  // namespace

UserOutcome UserOutcome::success(QString key, QString title) {
    UserOutcome o;
    o.ok = true;
    o.messageKey = std::move(key);
    o.titleKey = std::move(title);
    return o;
}

UserOutcome UserOutcome::failure(QString key, QString title) {
    UserOutcome o;
    o.messageKey = std::move(key);
    o.titleKey = std::move(title);
    return o;
}

UsersService::UsersService(Boutique shop, Utilisateur manager, UsersSources sources, Deps deps)
    : shop_(std::move(shop)), manager_(std::move(manager)), sources_(std::move(sources)), deps_(std::move(deps)) {
    if (!deps_.sendSms)
        deps_.sendSms = [http = &sources_.http, token = sources_.idToken](QString phone, QString message) {
            return sendSystemMessage(*http, token, SmsPurposes::welcome, std::move(phone), std::move(message));
        };
}

bool UsersService::canManage() const { return manager_.can(UserAction::gererLesUtilisateurs, sources_.roles); }

// An empty personal code counts as root, but neither that nor the root flag is enough without the
// right to manage users.
bool UsersService::isRootManager() const { return canManage() && (manager_.isRoot || manager_.code.isEmpty()); }

bool UsersService::mayChangeRole(const Utilisateur& target) const {
    // Nobody changes his own role, not even a root manager.
    if (target.id == manager_.id || !canManage()) return false;
    return isRootManager() || !target.isRoot;
}

QStringList UsersService::roleChoices(const QStringList& assignable, const Utilisateur* target) const {
    if (isRootManager()) return assignable;
    QStringList out;
    // A user who is already an administrator keeps that choice, so that the sheet can show his
    // present role and save it unchanged. For a new user target is null and the role is dropped.
    const bool keepsAdmin = target && target->role == RoleNames::administrateur;
    for (const QString& r : assignable)
        if (r != RoleNames::administrateur || keepsAdmin) out << r;
    return out;
}

docdb::Query UsersService::usersQuery(const QString& term) const { return Utilisateur::paginate(sources_.db, shop_, term); }

QCoro::Task<QString> UsersService::bearer() const {
    // Without a token source the requests still go out, with an empty token; the answer is then
    // the back end's to give.
    if (!sources_.idToken) co_return QString();
    co_return co_await sources_.idToken();
}

QCoro::Task<UserOutcome> UsersService::createUser(UserForm form) {
    if (!canManage()) co_return UserOutcome::failure(kAccessDenied);
    form.nom = form.nom.trimmed();
    // The phone needs at least one digit: a lone "+" counts as missing.
    if (form.nom.isEmpty() || form.role.isEmpty() || AuthFormRules::digitsOf(form.fullPhone).isEmpty())
        co_return UserOutcome::failure(QStringLiteral("required"));
    // Only a root manager makes administrators: the role grants everything.
    if (form.role == RoleNames::administrateur && !isRootManager()) co_return UserOutcome::failure(kAccessDenied);
    // The commission is only checked here and parsed value is not kept; a shop that pays none
    // ignores the field, whatever it holds.
    if (shop_.commission && !UserRecords::parseCommission(form.commission))
        co_return UserOutcome::failure(UsersText::badCommission);
    co_return co_await createOnServer(std::move(form));
}

// The back end makes the account and the record together (a device may not write another
// user's rights); its refusal is shown as it comes.
QCoro::Task<UserOutcome> UsersService::createOnServer(UserForm form) {
    // Remembered before the password is filled in, since only a generated one is sent by SMS
    // afterwards.
    const bool generated = form.password.isEmpty();
    const QString password = generated ? UserCodes::generatePassword() : form.password;
    docdb::Map body;
    body.insert(UK::nom, docdb::Value(form.nom));
    body.insert(UK::telephone, docdb::Value(form.fullPhone));
    body.insert(UK::role, docdb::Value(form.role));
    body.insert(QStringLiteral("password"), docdb::Value(password));
    body.insert(UK::boutique, docdb::Value(shop_.id));
    if (shop_.commission) body.insert(UK::commission, docdb::Value(form.commission));
    // These two tell three endings apart: answered means created, a filled refused holds the back
    // end's reply, and neither means that the request failed without one, which creationRefusal
    // reports as an unknown error.
    std::optional<ApiReply> refused;
    bool answered = false;
    try {
        const QString token = co_await bearer();
        ApiService api(sources_.http);
        co_await api.post(UsersApi::create, body, token);
        answered = true;
    } catch (const ApiHttpFailure& f) {
        refused = f.reply();
    } catch (const std::exception&) {
    }
    if (!answered) co_return creationRefusal(refused);

    UserOutcome out = UserOutcome::success(QStringLiteral("user_added_success"));
    if (generated) {
        const QString text = trParams(QStringLiteral("user_welcome_sms"),
                                      {{QStringLiteral("name"), form.nom}, {QStringLiteral("password"), password}});
        // Nobody else knows this password: a message that did not go must be said.
        if (!co_await deps_.sendSms(form.fullPhone, text)) out.warningKey = QStringLiteral("user_welcome_sms_failed");
    }
    co_return out;
}

// Builds one patch from the fields this manager may change and writes it in a single update. All
// checks come before the write, so a refusal leaves the record as it was.
QCoro::Task<UserOutcome> UsersService::editUser(Utilisateur target, UserForm form) {
    const bool self = target.id == manager_.id;
    if (!self && !canManage()) co_return UserOutcome::failure(kAccessDenied);
    form.nom = form.nom.trimmed();
    if (form.nom.isEmpty()) co_return UserOutcome::failure(QStringLiteral("required"));
    // Someone editing himself may lack the right to manage; his patch then holds the name alone.
    const bool managerFields = canManage();
    std::optional<double> commission;
    if (managerFields && shop_.commission) {
        commission = UserRecords::parseCommission(form.commission);
        if (!commission) co_return UserOutcome::failure(UsersText::badCommission);
    }
    docdb::Map patch;
    patch.insert(UK::nom, docdb::Value(form.nom));
    if (!self) {
        // Rights on roles are tested only when the role differs. A manager who is not root can
        // thus rename an administrator, but cannot take that role away from a root user or give it
        // to anyone. A missing role compares as empty.
        const bool roleChanged = form.role != target.role.value_or(QString());
        if (roleChanged && !mayChangeRole(target)) co_return UserOutcome::failure(kAccessDenied);
        if (roleChanged && form.role == RoleNames::administrateur && !isRootManager())
            co_return UserOutcome::failure(kAccessDenied);
        if (form.role.isEmpty()) co_return UserOutcome::failure(QStringLiteral("required"));
        patch.insert(UK::role, docdb::Value(form.role));
        // Only a root manager's edit moves the root flag; it follows the administrator role.
        if (isRootManager()) patch.insert(UK::isRoot, docdb::Value(form.role == RoleNames::administrateur));
    }
    if (managerFields) {
        // Left out when the shop pays no commissions, so a rate stored earlier is not overwritten.
        if (commission) patch.insert(UK::commission, docdb::Value(*commission));
        patch.insert(UK::boutique, docdb::Value(shop_.toJson()));
    }
    co_await target.update(sources_.db, sources_.guard, patch);
    co_return UserOutcome::success(QStringLiteral("user_updated_success"));
}

// Two steps in a fixed order: the status is written to the record, then the back end is told to
// act on the sessions. If the second step fails, the outcome is a failure although the record
// already holds the new status.
QCoro::Task<UserOutcome> UsersService::setStatus(Utilisateur target, bool active) {
    if (!canManage()) co_return UserOutcome::failure(kAccessDenied);
    docdb::Map patch;
    patch.insert(UK::status, docdb::Value(active));
    co_await target.update(sources_.db, sources_.guard, patch);
    docdb::Map body;
    body.insert(QStringLiteral("user"), docdb::Value(target.id));
    body.insert(UK::status, docdb::Value(active));
    bool answered = false;
    ApiReply reply;
    try {
        const QString token = co_await bearer();
        ApiService api(sources_.http);
        reply = co_await api.post(QStringLiteral("user/logout"), body, token);
        answered = true;
    } catch (const std::exception&) {
    }
    // Without the back end the sessions did not end: the manager must know.
    if (!answered) co_return UserOutcome::failure(QStringLiteral("unknown_error_occurred"));
    UserOutcome out = UserOutcome::success(QString(), UsersText::success);
    const docdb::Value message = reply.body.isMap() ? reply.body.toMap().value(QStringLiteral("message")) : docdb::Value();
    // Without a message from the back end the text stays empty, and so does the message key: the
    // title alone then tells of the success.
    out.text = message.isString() ? message.toString() : QString();
    co_return out;
}

docdb::Map UsersService::resetEmails(const Utilisateur& target) {
    docdb::Map emails;
    const auto add = [&](const QString& key, const QString& name) {
        // Takes out every "+", so "+224620000000" yields 224620000000 before the "@". The copy is
        // needed because remove changes the string it is called on.
        const QString local = QString(name).remove(QLatin1Char('+')).trimmed();
        if (!local.isEmpty()) emails.insert(key, local + QLatin1Char('@') + AuthFormRules::emailDomain());
    };
    add(QStringLiteral("email"), target.code);
    add(QStringLiteral("email_2"), target.telephone.value_or(QString()));
    return emails;
}

QCoro::Task<UserOutcome> UsersService::resetPassword(Utilisateur target, QString password, QString confirmation) {
    if (!canManage()) co_return UserOutcome::failure(kAccessDenied);
    // The password is neither trimmed nor altered: blanks count towards the length, and the
    // confirmation must match exactly.
    if (password.size() < AuthFormRules::passwordMinLength) co_return UserOutcome::failure(AuthFormKeys::passwordTooShort);
    if (password != confirmation) co_return UserOutcome::failure(AuthFormKeys::passwordMismatch);
    docdb::Map body = resetEmails(target);
    // Must come before the passwords are added, because after that the map is never empty. It is
    // empty when the user has neither a code nor a telephone, and then nothing names the account
    // to reset.
    if (body.isEmpty()) co_return UserOutcome::failure(UsersText::resetFailed, UsersText::error);
    body.insert(QStringLiteral("password"), docdb::Value(password));
    body.insert(QStringLiteral("password_confirmation"), docdb::Value(confirmation));
    bool done = false;
    try {
        const QString token = co_await bearer();
        ApiService api(sources_.http);
        co_await api.post(QStringLiteral("user/reset-password"), body, token);
        done = true;
    } catch (const std::exception&) {
    }
    // Every failure, a refusal or a lost connection alike, ends in the same text; the reply is not
    // looked at.
    if (!done) co_return UserOutcome::failure(UsersText::resetFailed, UsersText::error);
    co_return UserOutcome::success(UsersText::resetDone, UsersText::success);
}

QCoro::Task<UserOutcome> UsersService::deleteUser(Utilisateur target) {
    if (!canManage()) co_return UserOutcome::failure(kAccessDenied);
    std::optional<ApiReply> refused;
    bool answered = false;
    try {
        const QString token = co_await bearer();
        ApiService api(sources_.http);
        // The id is percent-encoded to stay one path segment: "a/b" becomes "a%2Fb" instead of
        // pointing at another path.
        co_await api.del(UsersApi::userPrefix + QString::fromLatin1(QUrl::toPercentEncoding(target.id)), token);
        answered = true;
    } catch (const ApiHttpFailure& f) {
        refused = f.reply();
    } catch (const std::exception&) {
    }
    if (answered) co_return UserOutcome::success(QStringLiteral("operation_success"));
    // Only a 403 has its own message. Other statuses and requests without a reply share the
    // general one.
    if (refused && refused->status == 403) co_return UserOutcome::failure(kAccessDenied);
    co_return UserOutcome::failure(QStringLiteral("unknown_error_occurred"));
}

// Only the id of the given order is used; the amounts come from the record read again below.
QCoro::Task<UserOutcome> UsersService::payCredit(Commande order, QString typed) {
    // The result is compared with and subtracted from the order's credit directly, so it has to be
    // in the unit in which orders are stored.
    const qint64 amount = MoneyKeypad::parseKeyPadStoredAmount(typed, shop_.devise);
    if (amount <= 0) co_return UserOutcome::failure(UsersText::creditZero, UsersText::creditTooHighTitle);
    // The list may be stale: another till may have taken a payment meanwhile.
    if (!deps_.credit) co_return UserOutcome::failure(QStringLiteral("unknown_error_occurred"));
    const docdb::DocumentReference ref = deps_.credit->db.collection(CommandeKeys::collection).doc(order.id);
    const docdb::DocumentSnapshot doc = co_await ref.get();
    if (!doc.exists()) co_return UserOutcome::failure(UsersText::creditGone, UsersText::error);
    const Commande fresh = Commande::fromJson(doc.id(), doc.data(), sources_.clock);
    // Paying exactly what remains is allowed and brings the credit to 0.
    if (amount > fresh.credit) co_return UserOutcome::failure(UsersText::creditTooHigh, UsersText::creditTooHighTitle);
    docdb::Map patch;
    // What leaves the credit is added to the paid amount, so their sum stays the same: with 5000
    // owed and 15000 paid, a payment of 2000 gives 3000 and 17000.
    patch.insert(CommandeKeys::credit, docdb::Value(fresh.credit - amount));
    patch.insert(CommandeKeys::montantPayer, docdb::Value(fresh.montantPayer + amount));
    // What an order's update writes besides: an online order's till user, the profit figures.
    const docdb::Map stored = fresh.toJson();
    if (Commande::isVitrineData(stored)) patch.insert(CommandeKeys::caissier, manager_.toJson());
    LedgerBatch ledger(deps_.credit->db, QStringLiteral("users.payCredit"));
    // The figures are worked out from the record just read together with the patch, so that they
    // agree with the new amounts and not with the list's older copy.
    ledger.update(ref, Commande::patchWithDenormalizedStats(stored, patch, sources_.clock, &fresh.boutique));
    // The batch reports a failed commit by returning false, and success may be announced only
    // after it has returned true.
    if (!co_await ledger.commit(deps_.credit->committer)) co_return UserOutcome::failure(QStringLiteral("unknown_error_occurred"));
    co_return UserOutcome::success(QStringLiteral("operation_success"));
}
