/*
 * Creates a user in the manager's enterprise: a sign-in account, then a user record stored under
 * that account's uid. requestOf checks the body, shopOf reads the shop, and the new record is
 * built in memory so that its rights can be compared with the manager's. Nothing is stored until
 * all these checks have passed. The account has to come first because the record's path needs its
 * uid, and it is deleted again if the record cannot be written.
 */
#include "backend/backend_handlers.h"

#include "clock/clock.h"
#include "foundation/record_fields.h"
#include "roles/default_role_permissions.h"
#include "session/boutique.h"
#include "session/utilisateur.h"
#include "users/user_codes.h"
#include "users/user_form.h"

#include <QRegularExpression>

namespace backend {

namespace {
namespace UK = UtilisateurKeys;

// form and shopId are to be used only when error is empty; a refusal can leave them unset or half
// checked.
struct Request {
    UserForm form;
    QString shopId;
    std::optional<ApiAnswer> error;
};

// {"nom", "telephone" (dial code and number), "role", "password", "boutique" (the shop's id),
// "commission" (as typed, when the shop pays commissions)}.
Request requestOf(const QByteArray& body) {
    Request r;
    ParsedBody parsed = parseBody(body);
    if (parsed.error) {
        r.error = parsed.error;
        return r;
    }
    const docdb::Map& m = parsed.map;
    const auto nom = textField(m, UK::nom, &r.error);
    const auto telephone = textField(m, UK::telephone, &r.error);
    const auto role = textField(m, UK::role, &r.error);
    const auto password = textField(m, QStringLiteral("password"), &r.error);
    const auto shop = textField(m, UK::boutique, &r.error);
    // The five reads share one error, and the pointers dereferenced below hold a value only once
    // this test has passed.
    if (r.error) return r;
    const docdb::Value commission = m.value(UK::commission);
    // The commission may be left out, which becomes empty text, but a number such as 5 is refused:
    // it must come as text.
    if (!commission.isNull() && !commission.isString()) {
        r.error = missingField(UK::commission);
        return r;
    }
    // Name, telephone and role lose their outer spaces; the password is kept exactly as typed.
    r.form = UserForm{nom->trimmed(), telephone->trimmed(), role->trimmed(), *password,
                      commission.isString() ? commission.toString() : QString()};
    r.shopId = *shop;
    static const QRegularExpression plainId(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    // The chain stops at the first failure, so one answer names one problem. A name of spaces only
    // is empty by now and is refused here.
    if (r.form.nom.isEmpty()) r.error = missingField(UK::nom);
    else if (r.form.role.isEmpty()) r.error = missingField(UK::role);
    else if (!plausiblePhone(r.form.fullPhone))
        r.error = errorAnswer(400, QStringLiteral("invalid_request"), BackendText::noDialCode);
    else if (!plainId.match(r.shopId).hasMatch()) r.error = errorAnswer(404, QStringLiteral("shop_not_found"));
    else if (auto weak = checkNewPassword(r.form.password, std::nullopt)) r.error = weak;
    return r;
}

// The shop named, read as the records embed it; the refusal when it is not the manager's.
struct ShopCheck {
    std::optional<Boutique> shop;
    std::optional<ApiAnswer> refusal;
};
// Existence is tested first, then the enterprise, then whether the shop can be read; a manager
// learns that a shop is unreadable only when it is his enterprise's.
ShopCheck shopOf(const docdb::DocumentSnapshot& doc, const QString& entrepriseId) {
    ShopCheck out;
    if (!doc.exists()) out.refusal = errorAnswer(404, QStringLiteral("shop_not_found"));
    else if (entrepriseIdOf(doc.data()) != entrepriseId) out.refusal = forbidden(QStringLiteral("other_enterprise"));
    else {
        try {
            out.shop = Boutique::fromJson(doc.id(), doc.data());
        } catch (const records::RecordError&) {
            out.refusal = errorAnswer(422, QStringLiteral("unreadable_shop"));
        }
    }
    return out;
}

// The account first, then the record; a record that could not be written takes the account
// back with it, so that the number is free for the next try.
struct Made {
    std::optional<platform::AuthUser> account;
    std::optional<ApiAnswer> refusal;
};
Made makeAccount(const BackendContext& ctx, const QString& email, const QString& password) {
    Made out;
    if (ctx.auth->byEmail(email)) {
        out.refusal = errorAnswer(409, QStringLiteral("account_in_use"));
        return out;
    }
    try {
        out.account = ctx.auth->createAccount(email, password);
    } catch (const platform::AuthError& e) {
        // An e-mail taken between the lookup above and this creation ends up here and gets the
        // same 409; other failures answer 422 with their own code.
        const bool inUse = e.code() == QLatin1String(platform::AuthCode::EmailAlreadyInUse);
        out.refusal = inUse ? errorAnswer(409, QStringLiteral("account_in_use")) : errorAnswer(422, e.code());
    }
    return out;
}
}  // namespace

QCoro::Task<ApiAnswer> handleCreateUser(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    ManagerCheck check = co_await checkManager(ctx, req.authorization);
    if (!check.manager) co_return check.refusal;
    const Manager manager = *check.manager;
    const Request r = requestOf(req.body);
    if (r.error) co_return *r.error;
    // Stops before the shop is read or an account is made when the deployment has no sign-in
    // domain.
    if (ctx->signInDomain().isEmpty()) co_return errorAnswer(503, QStringLiteral("not_configured"), BackendText::notConfigured);

    const docdb::DocumentSnapshot shopDoc = co_await ctx->db().doc(BoutiqueKeys::collection + QLatin1Char('/') + r.shopId).get();
    const ShopCheck shop = shopOf(shopDoc, manager.caller.entrepriseId);
    if (shop.refusal) co_return *shop.refusal;
    // The commission text is parsed only for a shop whose commission is set; for other shops bad
    // text is not refused here.
    if (shop.shop->commission && !UserRecords::parseCommission(r.form.commission))
        co_return errorAnswer(422, QStringLiteral("invalid_commission"));

    // Built before the account exists, because the rights tests below need a record to judge.
    const docdb::Map record = UserRecords::newUserRecord(*shop.shop, r.form, UserCodes::generateUniqueCode(),
                                                         UserCodes::signupDateText(ctx->clock().now()));
    // The administrator role grants everything: only a root manager hands it out, as on the page.
    if (r.form.role == RoleNames::administrateur && !manager.rights.isRootManager())
        co_return forbidden(QStringLiteral("rights_above_caller"));
    // rightsOf takes the unsaved record like a stored one, so the new user's rights are measured
    // by the same rules as a user acted on.
    const UserRights granted = co_await rightsOf(ctx, record, manager.caller.entrepriseId);
    if (!manager.rights.covers(granted)) co_return forbidden(QStringLiteral("rights_above_caller"));

    const Made made = makeAccount(*ctx, ctx->signInEmail(r.form.fullPhone), r.form.password);
    if (made.refusal) co_return *made.refusal;
    const platform::AuthUser account = *made.account;
    bool written = false;
    try {
        co_await ctx->db().doc(UK::collection + QLatin1Char('/') + account.uid).create(record);
        // Reached only when the awaited create returned; after an exception the flag stays false
        // and the account is taken back below.
        written = true;
    } catch (const std::exception& e) {
        ctx->console(QStringLiteral("user/create: the record of %1 was not written: %2").arg(account.uid, QString::fromUtf8(e.what())));
    }
    if (!written) {
        ctx->auth->deleteByEmail(account.email);
        co_return errorAnswer(503, QStringLiteral("unavailable"));
    }
    ApiAnswer a;
    a.body.insert(QStringLiteral("uid"), docdb::Value(account.uid));
    co_return a;
}

}  // namespace backend
