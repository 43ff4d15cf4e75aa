/*
 * Turns a bearer token into an account, then a caller, then a manager, and lets that manager
 * activate, log out, delete or give a new password to another user. checkAccount verifies the
 * token, checkCaller adds the user record, and checkManager adds the rights and asks for the one
 * to manage users; each stage hands on the refusal of the stage before. The three handlers begin
 * with checkManager and then pass the user acted on through checkTarget before they change a
 * record or an account. Results carry either a value or a refusal, so the value is tested first.
 */
#include "backend/backend_handlers.h"

#include "foundation/record_fields.h"
#include "session/utilisateur.h"

#include <QRegularExpression>
#include <QUrl>

namespace backend {

namespace {
ApiAnswer unauthorized(const QString& code) { return errorAnswer(401, code); }

QString userPath(const QString& uid) { return UtilisateurKeys::collection + QLatin1Char('/') + uid; }

// A root mark that is absent or not a boolean counts as no mark.
bool isRootRecord(const docdb::Map& record) {
    const docdb::Value root = record.value(UtilisateurKeys::isRoot);
    return root.isBool() && root.toBool();
}

// A user acted on by a manager, once checked.
struct Target {
    QString uid;
    docdb::Map record;
};
// The refusal means something only while target is empty; checkTarget fills one or the other.
struct TargetCheck {
    std::optional<Target> target;
    ApiAnswer refusal;
};

// The target's record must belong to the manager's enterprise: that is what ties an account
// to an enterprise. The owner (root) is nobody's to act on but his own, and nobody acts on a
// user holding a right he lacks.
QCoro::Task<TargetCheck> checkTarget(std::shared_ptr<BackendContext> ctx, Manager manager, QString uid) {
    TargetCheck out;
    const docdb::DocumentSnapshot doc = co_await ctx->db().doc(userPath(uid)).get();
    if (!doc.exists()) {
        out.refusal = errorAnswer(404, QStringLiteral("user_not_found"));
        co_return out;
    }
    // This comes before the rights are compared, because rightsOf below reads the roles of the
    // manager's enterprise, which are the target's roles only if both share it.
    if (entrepriseIdOf(doc.data()) != manager.caller.entrepriseId) {
        out.refusal = forbidden(QStringLiteral("other_enterprise"));
        co_return out;
    }
    // A manager acting on himself skips the owner and rights tests, so an owner passes for his own
    // account. A handler that must refuse even that tests it again, as handleDeleteUser does.
    if (uid != manager.caller.uid) {
        if (isRootRecord(doc.data())) {
            out.refusal = forbidden(QStringLiteral("owner_account"));
            co_return out;
        }
        const UserRights theirs = co_await rightsOf(ctx, doc.data(), manager.caller.entrepriseId);
        if (!manager.rights.covers(theirs)) {
            out.refusal = forbidden(QStringLiteral("rights_above_caller"));
            co_return out;
        }
    }
    Target t;
    t.uid = uid;
    t.record = doc.data();
    out.target = std::move(t);
    co_return out;
}

ApiAnswer messageAnswer(const QString& message) {
    ApiAnswer a;
    a.body.insert(QStringLiteral("message"), docdb::Value(message));
    return a;
}
}  // namespace

// Success is a non-empty uid. A missing, unverified or no longer current token gives 401, and a
// check that broke down for another reason gives 503, so that a caller is not told his token is
// bad when it could not be judged.
AccountCheck checkAccount(const BackendContext& ctx, const QByteArray& authorization) {
    AccountCheck out;
    if (!authorization.startsWith("Bearer ")) {
        out.refusal = unauthorized(QStringLiteral("missing_id_token"));
        return out;
    }
    // The 7 skips "Bearer " with its space; the prefix is matched with its case, so "bearer x" is
    // answered as a missing token.
    const QString token = QString::fromLatin1(authorization.mid(7).trimmed());
    platform::AuthUser account;
    platform::IdTokenSigner::Claims claims;
    bool current = false;
    try {
        account = ctx.tokens().verify(token, &claims);
        // verify fills the claims that isCurrent needs, so the two calls keep this order.
        current = ctx.auth->isCurrent(account.uid, claims);
    } catch (const platform::AuthError&) {
        current = false;  // no token of this deployment's, or expired
    } catch (const std::exception& e) {
        // The shared accounts out of reach: the caller tries again, as for its documents.
        qWarning("backend: an id token could not be checked: %s", e.what());
        out.refusal = errorAnswer(503, QStringLiteral("unavailable"));
        return out;
    }
    if (!current) {
        out.refusal = unauthorized(QStringLiteral("invalid_id_token"));
        return out;
    }
    out.uid = account.uid;
    // A token that carries no generation counts as generation 0.
    out.generation = claims.generation.value_or(0);
    return out;
}

QCoro::Task<CallerCheck> checkUserRecord(docdb::Database db, QString uid) {
    CallerCheck out;
    const docdb::DocumentSnapshot doc = co_await db.doc(UtilisateurKeys::collection + QLatin1Char('/') + uid).get();
    const QString entrepriseId = entrepriseIdOf(doc.data());
    // A record that is missing and one tied to no enterprise get the same refusal, so a Caller
    // made here has a non-empty entrepriseId.
    if (!doc.exists() || entrepriseId.isEmpty()) {
        out.refusal = forbidden(QStringLiteral("permission_denied"));
        co_return out;
    }
    // A deactivated user keeps his account and may sign in again, but no longer acts.
    const docdb::Value status = doc.data().value(UtilisateurKeys::status);
    // Only a boolean false disables: a record with no status still passes.
    if (status.isBool() && !status.toBool()) {
        out.refusal = forbidden(QStringLiteral("account_disabled"));
        co_return out;
    }
    Caller c;
    c.uid = std::move(uid);
    c.entrepriseId = entrepriseId;
    c.record = doc.data();
    out.caller = std::move(c);
    co_return out;
}

QCoro::Task<CallerCheck> checkCaller(std::shared_ptr<BackendContext> ctx, QByteArray authorization) {
    const AccountCheck account = checkAccount(*ctx, authorization);
    if (account.uid.isEmpty()) co_return CallerCheck{std::nullopt, account.refusal};
    auto record = checkUserRecord(ctx->db(), account.uid);
    CallerCheck out = co_await record;
    // The generation comes from the token and not from the record, so checkUserRecord cannot set
    // it and it is added here.
    if (out.caller) out.caller->generation = account.generation;
    co_return out;
}

QCoro::Task<ManagerCheck> checkManager(std::shared_ptr<BackendContext> ctx, QByteArray authorization) {
    ManagerCheck out;
    CallerCheck caller = co_await checkCaller(ctx, std::move(authorization));
    if (!caller.caller) {
        out.refusal = caller.refusal;
        co_return out;
    }
    Manager manager;
    // The rights are worked out while the caller still holds his record; it is moved away further
    // down, and reading it after that would give rights from an emptied record.
    manager.rights = co_await rightsOf(ctx, caller.caller->record, caller.caller->entrepriseId);
    if (!manager.rights.allows(UserAction::gererLesUtilisateurs)) {
        out.refusal = forbidden(QStringLiteral("permission_denied"));
        co_return out;
    }
    manager.caller = std::move(*caller.caller);
    out.manager = std::move(manager);
    co_return out;
}

// Sets a user's status, for both activation and logout: true answers with the activated text,
// false also ends the sessions.
QCoro::Task<ApiAnswer> handleLogout(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    ManagerCheck check = co_await checkManager(ctx, req.authorization);
    if (!check.manager) co_return check.refusal;
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) co_return *parsed.error;
    std::optional<ApiAnswer> error;
    const auto uid = textField(parsed.map, QStringLiteral("user"), &error);
    if (!uid) co_return *error;
    const docdb::Value status = parsed.map.value(UtilisateurKeys::status);
    if (!status.isBool()) co_return errorAnswer(400, QStringLiteral("invalid_request"), QStringLiteral("\"status\" must be true or false."));
    static const QRegularExpression plainId(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    // The id becomes part of a document path, so one like "a/b" is answered as an unknown user
    // before any read.
    if (!plainId.match(*uid).hasMatch()) co_return errorAnswer(404, QStringLiteral("user_not_found"));
    TargetCheck target = co_await checkTarget(ctx, *check.manager, *uid);
    if (!target.target) co_return target.refusal;

    docdb::Map patch;
    patch.insert(UtilisateurKeys::status, status);
    // The status is written before the sessions are ended. In the other order a user could sign in
    // again in between and still pass checkUserRecord.
    co_await ctx->db().doc(userPath(*uid)).update(patch);
    // Deactivation ends the sessions; activation lets the user sign in again.
    if (!status.toBool()) ctx->auth->revokeSessions(*uid);
    co_return messageAnswer(status.toBool() ? BackendText::activated : BackendText::loggedOut);
}

// The users page deletes a user here: his record and his account go together, so that no
// account is left that nothing ties to an enterprise. The argument is the record's id, or
// (older tills) a sign-in e-mail; an account without a record belongs to nobody and stays.
QCoro::Task<ApiAnswer> handleDeleteUser(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    ManagerCheck check = co_await checkManager(ctx, req.authorization);
    if (!check.manager) co_return check.refusal;
    // Decoded first, because "%40" must turn into "@" for the e-mail branch to be chosen.
    const QString arg = QUrl::fromPercentEncoding(req.pathArg.toUtf8());
    std::optional<platform::AuthUser> account;
    QString uid = arg;
    if (arg.contains(QLatin1Char('@'))) {
        account = ctx->auth->byEmail(arg);
        if (!account) co_return errorAnswer(404, QStringLiteral("account_not_found"));
        uid = account->uid;
    } else {
        static const QRegularExpression plainId(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
        if (!plainId.match(arg).hasMatch()) co_return errorAnswer(404, QStringLiteral("user_not_found"));
        // No account may be found here. The record is then still checked and removed, and the
        // account steps at the end are skipped.
        account = ctx->auth->byUid(arg);
    }
    TargetCheck target = co_await checkTarget(ctx, *check.manager, uid);
    if (!target.target) {
        // A 404 from checkTarget means no record; with an account found, the answer is a refusal,
        // and the account stays.
        if (account && target.refusal.status == 404) co_return forbidden(QStringLiteral("other_enterprise"));
        co_return target.refusal;
    }
    // Not even by himself: an enterprise without its owner is left to nobody.
    if (isRootRecord(target.target->record)) co_return forbidden(QStringLiteral("owner_account"));

    // The record goes first: once it is gone checkUserRecord refuses the account, even if a later
    // step fails.
    co_await ctx->db().doc(userPath(uid)).remove();
    if (account) {
        ctx->auth->revokeSessions(uid);
        ctx->auth->deleteByEmail(account->email);
    }
    co_return messageAnswer(BackendText::accountDeleted);
}

QCoro::Task<ApiAnswer> resetPasswordAsManager(std::shared_ptr<BackendContext> ctx, ApiRequest req, docdb::Map body) {
    ManagerCheck check = co_await checkManager(ctx, req.authorization);
    if (!check.manager) co_return check.refusal;
    std::optional<ApiAnswer> error;
    const auto password = textField(body, QStringLiteral("password"), &error);
    const auto confirmation = textField(body, QStringLiteral("password_confirmation"), &error);
    // Both fields report into the same error, so password may be dereferenced only after this
    // test.
    if (error) co_return *error;
    if (auto bad = checkNewPassword(*password, confirmation)) co_return *bad;
    std::optional<platform::AuthUser> account;
    QStringList keys;
    keys << QStringLiteral("email") << QStringLiteral("email_2");
    for (const QString& key : keys) {
        const docdb::Value v = body.value(key);
        // The first key that finds an account wins: an "email" that matches none falls through to
        // "email_2", and a value that is not text is passed over.
        if (!account && v.isString()) account = ctx->auth->byEmail(v.toString());
    }
    if (!account) co_return errorAnswer(400, QStringLiteral("account_not_found"));
    // The account only gives the uid; whether the manager may act on it is settled by its user
    // record, as in the other handlers.
    TargetCheck target = co_await checkTarget(ctx, *check.manager, account->uid);
    if (!target.target) co_return target.refusal;
    QCoro::Task<qint64> setting = ctx->auth->setPasswordOffThread(account->uid, *password);
    co_await setting;
    co_return messageAnswer(BackendText::passwordChanged);
}

}  // namespace backend
