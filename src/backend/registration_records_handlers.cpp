#include "backend/backend_handlers.h"

#include "clock/clock.h"
#include "foundation/phone_number.h"
#include "session/boutique.h"
#include "session/entreprise.h"
#include "session/registration_records.h"
#include "session/utilisateur.h"
#include "users/user_codes.h"

namespace backend {

namespace UK = UtilisateurKeys;

Registration registrationOf(const BackendContext& ctx, const docdb::Map& body, const platform::AuthUser& account) {
    Registration r;
    const auto nom = textField(body, UK::nom, &r.error);
    const auto entreprise = textField(body, UK::entreprise, &r.error);
    const auto telephone = textField(body, UK::telephone, &r.error);
    if (r.error) return r;
    r.nom = nom->trimmed();
    r.entreprise = entreprise->trimmed();
    r.telephone = telephone->trimmed();
    if (r.nom.isEmpty()) r.error = missingField(UK::nom);
    else if (r.entreprise.isEmpty()) r.error = missingField(UK::entreprise);
    else if (!plausiblePhone(r.telephone))
        r.error = errorAnswer(400, QStringLiteral("invalid_request"), BackendText::noDialCode);
    // The number was proved at "user/register" for this account's e-mail, and for no other.
    else if (account.email != ctx.signInEmail(r.telephone) && account.email != ctx.signInEmail2(r.telephone))
        r.error = errorAnswer(403, QStringLiteral("phone_mismatch"));
    else r.telephone = PhoneNumbers::stored(r.telephone);
    return r;
}

namespace {
// The same three documents a device wrote on its own before: the enterprise, its default shop
// and the root user's record, each with the copies of the others it embeds.
struct Records {
    docdb::WriteBatch batch;
    docdb::Map shop;
};
Records recordsOf(const BackendContext& ctx, const Registration& r, const platform::AuthUser& account) {
    const docdb::Database db = ctx.db();
    docdb::Map entrepriseMap;
    entrepriseMap.insert(EntrepriseKeys::nom, r.entreprise);
    entrepriseMap.insert(EntrepriseKeys::telephone, r.telephone);
    RegistrationRecords::addEntrepriseSearchTerms(entrepriseMap);
    const docdb::DocumentReference entRef = db.collection(EntrepriseKeys::collection).doc();
    const Entreprise ent = Entreprise::fromJson(entRef.id(), entrepriseMap);
    const docdb::Map entJson = ent.toJson();

    const docdb::DocumentReference shopRef = db.collection(BoutiqueKeys::collection).doc();
    // No e-mail: the account's is its internal sign-in name, not an address the shop can be written to at.
    const docdb::Map shopMap = RegistrationRecords::defaultShop(QString(), entJson, ent.nom, r.telephone);
    const Boutique shop = Boutique::fromJson(shopRef.id(), shopMap);

    docdb::Map user;
    user.insert(UK::entreprise, docdb::Value(entJson));
    user.insert(UK::boutique, docdb::Value(shop.toJson()));
    user.insert(UK::nom, r.nom);
    user.insert(UK::telephone, r.telephone);
    user.insert(UK::signupDate, UserCodes::signupDateText(ctx.clock().now()));
    user.insert(UK::isRoot, true);

    Records out{db.batch(), shop.toJson()};
    out.batch.create(entRef, entrepriseMap);
    out.batch.create(shopRef, shopMap);
    // Created, not set: of two attempts at once, one writes and the other fails whole.
    out.batch.create(db.doc(UK::collection + QLatin1Char('/') + account.uid), user);
    return out;
}

ApiAnswer shopAnswer(const docdb::Value& shop) {
    ApiAnswer a;
    a.body.insert(UK::boutique, shop);
    return a;
}
}  // namespace

QCoro::Task<ApiAnswer> writeRegistrationRecords(std::shared_ptr<BackendContext> ctx, Registration r, platform::AuthUser account) {
    const docdb::DocumentSnapshot existing = co_await ctx->db().doc(UK::collection + QLatin1Char('/') + account.uid).get();
    // A second attempt after an answer that was lost: the records are there, nothing more is written.
    if (existing.exists()) co_return shopAnswer(existing.data().value(UK::boutique));
    Records records = recordsOf(*ctx, r, account);
    co_await records.batch.commit();
    co_return shopAnswer(docdb::Value(records.shop));
}

QCoro::Task<ApiAnswer> handleRegisterRecords(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    const AccountCheck check = checkAccount(*ctx, req.authorization);
    if (check.uid.isEmpty()) co_return check.refusal;
    const auto stored = ctx->auth->byUid(check.uid);
    if (!stored) co_return errorAnswer(401, QStringLiteral("invalid_id_token"));
    const platform::AuthUser account = *stored;
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) co_return *parsed.error;
    const Registration r = registrationOf(*ctx, parsed.map, account);
    if (r.error) co_return *r.error;
    ApiAnswer a = co_await writeRegistrationRecords(ctx, r, account);
    co_return a;
}

}  // namespace backend
