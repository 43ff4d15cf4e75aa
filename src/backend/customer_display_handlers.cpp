/*
 * Pairs remote customer displays with a shop's session, serves them that session's state and ends
 * their access. Pairing trades a six-digit code for a random token and stores a token document
 * naming the session, shop and code. A state request goes from the token to its code and session,
 * and a revocation on any of the three refuses it. Revoking starts from a checked caller and a
 * code, finds the tokens by the code they carry, and can retire the code and its session too. The
 * handlers pass this state to each other only through the stored documents.
 */
#include "backend/backend_handlers.h"
#include "backend/enterprise_roles.h"
#include "clock/clock.h"

#include "customer_display/customer_display_remote_keys.h"
#include "foundation/collections.h"
#include "foundation/record_fields.h"
#include "platform/sodium_init.h"
#include "session/boutique_keys.h"
#include "session/utilisateur_keys.h"

#include <sodium.h>

#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

using docdb::Map;
using docdb::Timestamp;
using docdb::Value;

namespace backend {

namespace {
namespace Api = CustomerDisplayApi;
namespace C = CustomerDisplayCodeKeys;
namespace CDS = CustomerDisplaySessionKeys;
namespace TK = CustomerDisplayTokenKeys;

// One answer for every refused code, so that a guess learns nothing about the codes that exist.
ApiAnswer invalidCode() { return errorAnswer(403, Api::invalidCode); }
// A missing, unknown, expired or revoked token gets this same answer, as does a session that no
// longer fits, so a display is not told which it was.
ApiAnswer unauthorizedDisplay() { return errorAnswer(401, QStringLiteral("invalid_display_token")); }

// A code serves as a document id in codeRef, so the handlers check its form before they build the
// reference.
bool isCode(const QString& code) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{6}$"));
    return digits.match(code).hasMatch();
}

// The same guard for shop and session ids: a slash would change the depth of the document path,
// and an empty id names no document.
bool usableId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]{1,128}$"));
    return pattern.match(id).hasMatch();
}

QString textOf(const Map& m, const QString& key) { return records::textForm(m.value(key)).value_or(QString()); }
bool isTrue(const Map& m, const QString& key) { return m.value(key).isBool() && m.value(key).toBool(); }

// A missing value or one that is not a timestamp counts as past, so a document without an expiry
// is refused rather than valid for ever. An expiry equal to now is past too.
bool ahead(const Map& m, const QString& key, qint64 nowMs) {
    const Value v = m.value(key);
    return v.isTimestamp() && v.toTimestamp().toMillis() > nowMs;
}

Timestamp lifetimeFrom(qint64 nowMs) { return Timestamp::fromMillis(nowMs + CustomerDisplayRemote::kLifetimeSecs * 1000); }

QString newDisplayToken() {
    // libsodium has to be initialised before its random generator is used. The 32 bytes become 43
    // characters of URL-safe base64, which travel in an Authorization header unescaped.
    platform::ensureSodium();
    unsigned char buf[32];
    randombytes_buf(buf, sizeof buf);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(buf), sizeof buf)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The token's document id: its SHA-256 in hex, so that the stored documents hand out no token.
QString tokenKey(const QString& token) {
    // No salt goes in: handleCustomerDisplayState has only the presented token to work from and
    // must arrive at the same id to find the document.
    const QByteArray bytes = token.toUtf8();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.constData()), quint64(bytes.size()));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

docdb::DocumentReference codeRef(const BackendContext& ctx, const QString& code) {
    return ctx.db().collection(Collections::customerDisplayCodes).doc(code);
}

Value millisOrNull(const Value& v) { return v.isTimestamp() ? Value(v.toTimestamp().toMillis()) : Value(); }
}  // namespace

namespace {
// The attempt once the limits let it through: refused, or a display's new token.
QCoro::Task<ApiAnswer> pairDisplay(std::shared_ptr<BackendContext> ctx, QByteArray body, bool* failed) {
    const ParsedBody parsed = parseBody(body);
    // A body that does not parse becomes an empty code, which then fails like a wrong one and
    // counts as a failed guess.
    const QString code = parsed.error ? QString() : textOf(parsed.map, Api::code).trimmed();
    Map stored;
    if (isCode(code)) {
        QCoro::Task<docdb::DocumentSnapshot> read = codeRef(*ctx, code).get();
        stored = (co_await read).data();
    }
    // The clock is read after the store has answered, so a code that ran out during the read is
    // refused.
    const qint64 now = ctx->clock().nowMs();
    const QString sessionId = textOf(stored, C::sessionId);
    // An ill-formed or unknown code leaves the map empty and fails on the active flag, so it takes
    // the same path as an expired or revoked one.
    if (!isTrue(stored, C::active) || isTrue(stored, C::revoked) || !ahead(stored, C::expiresAt, now) || !usableId(sessionId)) {
        *failed = true;
        co_return invalidCode();
    }
    const QString token = newDisplayToken();
    // The shop and code are copied into the token document because later steps depend on them: the
    // state handler compares the shop with the session's, and the revoke handler finds tokens by
    // code. The code document is not changed, so one code can pair several displays while it stays
    // valid.
    QCoro::Task<void> write = ctx->db().collection(Collections::customerDisplayTokens).doc(tokenKey(token)).set(
        Map{{TK::sessionId, sessionId},
            {TK::boutiqueId, textOf(stored, C::boutiqueId)},
            {TK::code, code},
            {TK::createdAt, Timestamp::fromMillis(now)},
            {TK::expiresAt, lifetimeFrom(now)},
            {TK::revoked, false}});
    // Waiting for the write means that a token is handed out only once it is stored; a failed
    // write goes to the caller as an exception.
    co_await write;
    ApiAnswer a;
    a.body = Map{{Api::token, token}, {Api::sessionId, sessionId}, {C::boutiqueNom, stored.value(C::boutiqueNom)}};
    co_return a;
}
}  // namespace

QCoro::Task<ApiAnswer> handleCustomerDisplayPair(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    // No wait means that begin() has reserved a place for this attempt, which end() must give back
    // on success, refusal and exception alike. The message rounds the wait up to minutes, so 61
    // seconds read as 2, while retry_after keeps the exact seconds.
    if (std::optional<int> wait = ctx->displayPairing.begin(req.peer)) {
        ApiAnswer a = errorAnswer(429, QStringLiteral("too_many_requests"), BackendText::tooManyRequests.arg((*wait + 59) / 60));
        a.body.insert(QStringLiteral("retry_after"), Value(qint64(*wait)));
        co_return a;
    }
    bool failed = false;
    try {
        QCoro::Task<ApiAnswer> attempt = pairDisplay(ctx, req.body, &failed);
        ApiAnswer answer = co_await attempt;
        ctx->displayPairing.end(req.peer, failed);
        co_return answer;
    } catch (...) {
        ctx->displayPairing.end(req.peer, false);  // the store failed, not the guess
        throw;
    }
}

QCoro::Task<ApiAnswer> handleCustomerDisplayState(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    if (!req.authorization.startsWith("Bearer ")) co_return unauthorizedDisplay();
    // 7 is the length of "Bearer " with its space.
    const QString token = QString::fromLatin1(req.authorization.mid(7).trimmed());
    if (token.isEmpty()) co_return unauthorizedDisplay();
    QCoro::Task<docdb::DocumentSnapshot> readToken =
        ctx->db().collection(Collections::customerDisplayTokens).doc(tokenKey(token)).get();
    const Map held = (co_await readToken).data();
    const qint64 now = ctx->clock().nowMs();
    const QString code = textOf(held, TK::code);
    const QString sessionId = textOf(held, TK::sessionId);
    // The code and session id are checked again although pairing wrote them, since both are about
    // to name documents.
    if (held.isEmpty() || isTrue(held, TK::revoked) || !ahead(held, TK::expiresAt, now) || !isCode(code) || !usableId(sessionId))
        co_return unauthorizedDisplay();
    QCoro::Task<docdb::DocumentSnapshot> readCode = codeRef(*ctx, code).get();
    const Map codeDoc = (co_await readCode).data();
    // Only the revoked flag matters here. The code's active flag and expiry limit new pairings,
    // while a paired display lives by its token's own expiry.
    if (isTrue(codeDoc, C::revoked)) co_return unauthorizedDisplay();
    QCoro::Task<docdb::DocumentSnapshot> readSession = ctx->db().collection(Collections::customerDisplaySessions).doc(sessionId).get();
    const docdb::DocumentSnapshot session = co_await readSession;
    const Map& s = session.data();
    // A code naming another shop's session (as older servers let a till write) shows nothing.
    const QString shopId = textOf(held, TK::boutiqueId);
    // The empty test is needed because textOf gives an empty string for a missing field: a token
    // and a session both lacking a shop would otherwise match.
    if (!session.exists() || textOf(s, CDS::status) == CDS::revoked || shopId.isEmpty() || textOf(s, CDS::boutiqueId) != shopId)
        co_return unauthorizedDisplay();
    ApiAnswer a;
    // The fields are picked one by one, so anything else the session document holds stays on the
    // server.
    a.body = Map{{CDS::state, s.value(CDS::state)},
                 {CDS::boutiqueNom, s.value(CDS::boutiqueNom)},
                 {CDS::boutiqueLogo, s.value(CDS::boutiqueLogo)},
                 {CDS::devise, s.value(CDS::devise)},
                 {CDS::lastStateAt, millisOrNull(s.value(CDS::lastStateAt))}};
    co_return a;
}

QCoro::Task<ApiAnswer> handleCustomerDisplayRevoke(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    QCoro::Task<CallerCheck> checking = checkCaller(ctx, req.authorization);
    const CallerCheck check = co_await checking;
    if (!check.caller) co_return check.refusal;
    const Caller& caller = *check.caller;
    const ParsedBody parsed = parseBody(req.body);
    if (parsed.error) co_return *parsed.error;
    std::optional<ApiAnswer> error;
    const auto shopId = textField(parsed.map, Api::boutiqueId, &error);
    const auto code = textField(parsed.map, Api::code, &error);
    // shopId and code are dereferenced from here on, so this check has to come first.
    if (error) co_return *error;
    const Value renew = parsed.map.value(Api::renewCode);
    // Absent or null means no renewal; a text such as "true" is refused rather than read as a yes.
    if (!renew.isNull() && !renew.isBool()) co_return errorAnswer(400, QStringLiteral("invalid_field"), Api::renewCode);
    if (!usableId(*shopId)) co_return errorAnswer(404, QStringLiteral("shop_not_found"));
    if (!isCode(*code)) co_return invalidCode();

    QCoro::Task<docdb::DocumentSnapshot> readShop = ctx->db().collection(BoutiqueKeys::collection).doc(*shopId).get();
    const docdb::DocumentSnapshot shop = co_await readShop;
    if (!shop.exists()) co_return errorAnswer(404, QStringLiteral("shop_not_found"));
    if (entrepriseIdOf(shop.data()) != caller.entrepriseId) co_return errorAnswer(403, QStringLiteral("other_enterprise"));
    // A user with a personal code works for his own shop only.
    const Value* ownShop = caller.record.findPath(records::boutiqueIdPath);
    // A user without every right whose record names no shop is refused as well, not treated as
    // free to work for any.
    if (!EnterpriseRoles::hasEveryRight(caller.record) && (!ownShop || records::textForm(*ownShop).value_or(QString()) != *shopId))
        co_return errorAnswer(403, QStringLiteral("other_shop"));
    QCoro::Task<bool> may = callerMay(ctx, caller.record, caller.entrepriseId, UserAction::configurerLesParametres);
    if (!co_await may) co_return errorAnswer(403, QStringLiteral("permission_denied"));

    QCoro::Task<docdb::DocumentSnapshot> readCode = codeRef(*ctx, *code).get();
    const docdb::DocumentSnapshot codeDoc = co_await readCode;
    // Another shop's code gets the same answer as an unknown one, so the caller does not learn
    // that it exists.
    if (!codeDoc.exists() || textOf(codeDoc.data(), C::boutiqueId) != *shopId) co_return invalidCode();
    const QString sessionId = textOf(codeDoc.data(), C::sessionId);

    // Every display paired with this code, whichever of the shop's sessions it was linked to then.
    docdb::Query tokens = ctx->db().collection(Collections::customerDisplayTokens).where(TK::code, docdb::Filter::Op::Eq, *code);
    QCoro::Task<docdb::QuerySnapshot> listing = tokens.get();
    const docdb::QuerySnapshot paired = co_await listing;
    // Merging changes only the named fields, so a revoked token keeps the code and shop that this
    // handler looks it up by.
    const docdb::SetOptions merge{true, std::nullopt};
    std::vector<std::pair<docdb::DocumentReference, Map>> writes;
    qint64 ended = 0;
    for (const docdb::DocumentSnapshot& t : paired.docs()) {
        // Tokens already revoked are neither written nor counted, so repeating a call that
        // succeeded reports 0 unless a display has paired since.
        if (textOf(t.data(), TK::boutiqueId) != *shopId || isTrue(t.data(), TK::revoked)) continue;
        writes.emplace_back(ctx->db().doc(t.path()), Map{{TK::revoked, true}});
        ++ended;
    }
    // Without renewal the code stays as it is, and a display can pair with it again while it is
    // valid. No replacement code is created here.
    if (renew.isBool() && renew.toBool()) {
        writes.emplace_back(codeRef(*ctx, *code), Map{{C::active, false},
                                                      {C::revoked, true},
                                                      {C::disconnectedByPos, true},
                                                      {C::updatedAt, docdb::FieldValue::serverTimestamp()}});
        // A revoked session refuses every display linked to it, including those paired through
        // another code.
        if (usableId(sessionId))
            writes.emplace_back(ctx->db().collection(Collections::customerDisplaySessions).doc(sessionId),
                                Map{{CDS::status, CDS::revoked}});
    }
    // The code's own writes go last, once every token is ended: a display never outlives its code.
    for (size_t from = 0; from < writes.size(); from += docdb::WriteBatch::kMaxWrites) {
        docdb::WriteBatch batch = ctx->db().batch();
        for (size_t i = from; i < std::min(writes.size(), from + docdb::WriteBatch::kMaxWrites); ++i)
            batch.set(writes[i].first, writes[i].second, merge);
        QCoro::Task<void> commit = batch.commit();
        // Each batch is committed before the next begins, which is what keeps the order of the
        // writes. If a later one throws, the earlier ones stay, and a repeated call carries on
        // with the tokens still open.
        co_await commit;
    }
    ApiAnswer a;
    a.body = Map{{QStringLiteral("revoked"), ended}};
    co_return a;
}

}  // namespace backend
