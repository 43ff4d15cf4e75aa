/*
 * Keeps a shop's remote display session in two documents: the session, under a generated id, and
 * the code document, whose id is the pairing code itself. The local store remembers one code for
 * each shop but a single session id with the shop it belongs to, and sessionId_ holds that id in
 * memory. ensureSession creates or repairs both documents and should come before writeState, which
 * finds them through the remembered code and id. Revoking goes through the back end, and a renewal
 * then forgets the local code, so that the next publication draws a new one.
 */
#include "customer_display/customer_display_session_service.h"

#include "clock/clock.h"
#include "customer_display/customer_display_remote_keys.h"
#include "customer_display/customer_display_remote_state.h"
#include "customer_display/customer_display_snapshot_keys.h"
#include "errors/error.h"
#include "foundation/collections.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "platform/key_value_store.h"
#include "platform/sodium_init.h"
#include "session/api_service.h"
#include "session/session_user_source.h"

#include <sodium.h>

using docdb::Map;
using docdb::Value;
namespace CDS = CustomerDisplaySessionKeys;
namespace C = CustomerDisplayCodeKeys;

namespace {

// Ids serve as store keys and are compared as text, so " 12 " and "12" must become one shop.
QString normBoutiqueId(const QString& id) { return id.trimmed(); }

// A value without a text form gives empty text, so callers need only one test, isEmpty.
QString textOf(const Value& v) { return records::textForm(v).value_or(QString()); }

QString logoOf(const Boutique& shop) { return textOf(shop.logo); }

// Merges the map's own fields, each replaced whole: a merged "state" map would keep the keys of
// the states before it (a thank-you still carrying the cart's "remise").
void mergeFields(WriteGuardService& guard, const docdb::DocumentReference& ref, const Map& fields) {
    // Fields outside the map stay as they are: writing a state into a session keeps its createdAt
    // and createdBy.
    guardedSet(guard, ref, fields, docdb::SetOptions{true, fields.keys()});
}

}  // namespace

CustomerDisplaySessionService::CustomerDisplaySessionService(docdb::Database db, WriteGuardService& guard,
                                                             platform::KeyValueStore& store, platform::Clock& clock,
                                                             const SessionUserSource& user, Backend backend)
    : db_(std::move(db)), guard_(guard), store_(store), clock_(clock), user_(user), backend_(std::move(backend)) {}

QString CustomerDisplaySessionService::newPairingCode() {
    // libsodium must be initialised before its random generator is used.
    platform::ensureSodium();
    // The draw is uniform from 0 to 899999, so codes run from 100000 to 999999: six digits with no
    // leading zero, as validCode requires.
    return QString::number(100000 + randombytes_uniform(900000));
}

std::optional<QString> CustomerDisplaySessionService::validCode(const Value& stored) {
    const QString code = textOf(stored).trimmed();
    // The length is checked after trimming: " 482913 " passes as 482913, while "48291" is refused.
    // The range test below accepts ASCII digits only, so digits of other scripts are refused too.
    if (code.size() != 6) return std::nullopt;
    // A code names its document: anything but digits could not be paired, nor kept in one id.
    for (QChar c : code)
        if (c < u'0' || c > u'9') return std::nullopt;
    return code;
}

std::optional<QString> CustomerDisplaySessionService::readStoredCode(const QString& shopId) const {
    // Without a shop there is no key to read. A malformed stored code counts as none, so
    // ensureSessionNow replaces it with a new one.
    if (shopId.isEmpty()) return std::nullopt;
    return validCode(store_.read(LocalKeys::customerDisplayPairingCode(shopId)));
}

QString CustomerDisplaySessionService::storedText(const QString& key) const { return textOf(store_.read(key)); }

void CustomerDisplaySessionService::hydrateSessionIdFromStorage() {
    // The id in memory wins; the store is read only while the member is empty, as after a restart
    // or a renewal.
    if (sessionId_.isEmpty()) sessionId_ = storedText(LocalKeys::customerDisplaySessionId);
}

docdb::Timestamp CustomerDisplaySessionService::expiresAt() const {
    // 2,592,000 seconds make 2,592,000,000 ms, which is more than a signed 32-bit integer holds;
    // the constant is a qint64, so the product fits. Each publication computes this anew, so the
    // 30 days run from the latest one.
    return docdb::Timestamp::fromMillis(clock_.nowMs() + CustomerDisplayRemote::kLifetimeSecs * 1000);
}

Map CustomerDisplaySessionService::defaultIdleState(const Boutique& shop) const {
    // Only the time is set, as the idle builder reads nothing else from the snapshot.
    CustomerDisplaySnapshot now;
    now.updatedAt = clock_.nowMs();
    // The id is trimmed on a copy, so that the one inside the state equals the documents'
    // boutiqueId.
    Boutique trimmed = shop;
    trimmed.id = normBoutiqueId(shop.id);
    return CustomerDisplayRemoteState::idle(trimmed, now);
}

QCoro::Task<QString> CustomerDisplaySessionService::ensureSession(Boutique shop) {
    // Nothing between reading the stored code and storing a new one waits: publications that
    // start together on this thread run one after the other, and all but the first find the
    // first one's code and session.
    co_return ensureSessionNow(shop);
}

QString CustomerDisplaySessionService::ensureSessionNow(const Boutique& shop) {
    const QString shopId = normBoutiqueId(shop.id);
    // Checked before anything is read or written, since the code's store key and both documents
    // depend on the shop's id.
    if (shopId.isEmpty())
        throw dorvik::Error(dorvik::Code::InvalidArgument, QStringLiteral("boutique.id manquant"), QStringLiteral("boutique.id manquant"));
    hydrateSessionIdFromStorage();
    const std::optional<QString> code = readStoredCode(shopId);
    // Without a usable code everything starts anew: createSession opens another session even if an
    // id is still stored, and overwrites that id.
    if (!code) return createSession(shop);
    QString sid = storedText(LocalKeys::customerDisplaySessionId);
    // The store has room for one session only. When the till moves from shop A to shop B and B's
    // code is known, the stored id is still A's, so B gets a new session document under its own
    // code and A's document is left alone.
    if (sid.isEmpty() || storedText(LocalKeys::customerDisplaySessionIdBoutique).trimmed() != shopId) {
        const docdb::DocumentReference ref = db_.collection(Collections::customerDisplaySessions).doc();
        // A shorter record than createSession writes: repairAndPublish below adds the expiry, and
        // the next writeState adds the state.
        guardedSet(guard_, ref, Map{{CDS::pairingCode, *code},
                            {CDS::boutiqueId, shopId},
                            {CDS::boutiqueNom, shop.nom},
                            {CDS::status, CDS::active},
                            {CDS::publicReadable, true},
                            {CDS::createdAt, docdb::FieldValue::serverTimestamp()}});
        sid = ref.id();
        store_.write(LocalKeys::customerDisplaySessionId, sid);
    }
    // The member follows the stored id, because writeState reads the member and would otherwise
    // write to another shop's session.
    sessionId_ = sid;
    store_.write(LocalKeys::customerDisplaySessionIdBoutique, shopId);
    store_.write(LocalKeys::customerDisplayPairingCode(shopId), *code);
    // Runs on every call, not just after a change: it renews the expiry and writes the code
    // document again should it have gone.
    repairAndPublish(shop, *code, sid);
    return *code;
}

QString CustomerDisplaySessionService::createSession(const Boutique& shop) {
    const std::optional<Utilisateur> user = user_.user();
    // Needed for createdBy, and checked before the first write, so a refusal leaves no document
    // and no stored key behind.
    if (!user)
        throw dorvik::Error(dorvik::Code::FailedPrecondition, dorvik::kUnknownErrorKey,
                            QStringLiteral("no signed-in user for the customer display session"));
    const QString shopId = normBoutiqueId(shop.id);
    // ensureSessionNow comes here when no valid code is stored, so the new code is the one taken;
    // a valid stored code would be kept.
    const QString code = readStoredCode(shopId).value_or(newPairingCode());
    const docdb::Timestamp expires = expiresAt();
    // Built once for both documents, so that they carry the same updatedAt.
    const Map state = defaultIdleState(shop);
    const docdb::DocumentReference ref = db_.collection(Collections::customerDisplaySessions).doc();
    guardedSet(guard_, ref, Map{{CDS::pairingCode, code},
                        {CDS::boutiqueId, shopId},
                        {CDS::boutiqueNom, shop.nom},
                        {CDS::boutiqueLogo, logoOf(shop)},
                        {CDS::devise, shop.devise},
                        {CDS::entrepriseId, textOf(shop.entreprise.value(QStringLiteral("id")))},
                        {CDS::createdBy, user->id},
                        {CDS::createdAt, docdb::FieldValue::serverTimestamp()},
                        {CDS::expiresAt, expires},
                        {CDS::status, CDS::active},
                        {CDS::publicReadable, true},
                        {CDS::state, state},
                        {CDS::settings, Map()}});
    publishCodeDoc(shop, code, expires, ref.id(), Map(), state);
    // Remembered only after both documents were written: if a step above throws, no code is stored
    // and the next publication starts again from the beginning.
    sessionId_ = ref.id();
    store_.write(LocalKeys::customerDisplaySessionId, sessionId_);
    store_.write(LocalKeys::customerDisplaySessionIdBoutique, shopId);
    store_.write(LocalKeys::customerDisplayPairingCode(shopId), code);
    return code;
}

void CustomerDisplaySessionService::repairAndPublish(const Boutique& shop, const QString& code, const QString& sid) {
    const docdb::Timestamp expires = expiresAt();
    // A merge, so the session keeps its creation fields and last state while its status, code and
    // expiry are set again.
    mergeFields(guard_, db_.collection(Collections::customerDisplaySessions).doc(sid), Map{{CDS::publicReadable, true},
                                                                                    {CDS::status, CDS::active},
                                                                                    {CDS::pairingCode, code},
                                                                                    {CDS::boutiqueId, normBoutiqueId(shop.id)},
                                                                                    {CDS::expiresAt, expires}});
    // The code document, unlike the session, goes back to empty settings and the idle state until
    // the writeState that follows fills it.
    publishCodeDoc(shop, code, expires, sid, Map(), defaultIdleState(shop));
}

void CustomerDisplaySessionService::publishCodeDoc(const Boutique& shop, const QString& code, const docdb::Timestamp& expires,
                                                   const QString& sid, const Map& settings, const Map& state) {
    // Set without merge options: the map replaces the document, so fields it does not name, such
    // as revoked, do not carry over.
    guardedSet(guard_, db_.collection(Collections::customerDisplayCodes).doc(code), Map{{C::sessionId, sid},
                                                                                {C::boutiqueId, normBoutiqueId(shop.id)},
                                                                                {C::boutiqueNom, shop.nom},
                                                                                {C::boutiqueLogo, logoOf(shop)},
                                                                                {C::devise, shop.devise},
                                                                                {C::expiresAt, expires},
                                                                                {C::state, state},
                                                                                {C::settings, settings},
                                                                                {C::active, true},
                                                                                {C::updatedAt, docdb::FieldValue::serverTimestamp()}});
}

QCoro::Task<void> CustomerDisplaySessionService::writeState(Map state) {
    hydrateSessionIdFromStorage();
    // Taken once, so the code and the session expire together.
    const docdb::Timestamp expires = expiresAt();
    // The state names its own shop; the stored session's shop serves only when that field is
    // missing or null, since the till may have moved to another shop meanwhile.
    const Value* ownShop = state.find(CustomerDisplayRemoteStateKeys::boutiqueId);
    const QString shopId =
        normBoutiqueId(ownShop && !ownShop->isNull() ? textOf(*ownShop) : storedText(LocalKeys::customerDisplaySessionIdBoutique));
    QCoro::Task<std::optional<QString>> resolving = resolvePairingCode(shopId);
    std::optional<QString> code = co_await resolving;
    if (!code) {
        QCoro::Task<std::optional<QString>> again = currentPairingCode(shopId);
        code = co_await again;
    }
    // Read after the reads above: a renewal meanwhile has forgotten the session.
    const QString sid = sessionId_;
    namespace K = CustomerDisplaySnapshotKeys;
    // A key the state lacks is written as an empty value and not left out of the merge.
    const auto copied = [&state](const QString& key) {
        const Value* v = state.find(key);
        return v ? *v : Value();
    };
    // Only the code this device holds now: a replaced code is never written back to life.
    if (code)
        mergeFields(guard_, db_.collection(Collections::customerDisplayCodes).doc(*code),
                    Map{{C::boutiqueId, shopId},
                        {C::boutiqueNom, copied(K::boutiqueNom)},
                        {C::boutiqueLogo, copied(K::boutiqueLogo)},
                        {C::devise, copied(K::devise)},
                        {C::expiresAt, expires},
                        {C::state, state},
                        {C::active, true},
                        {C::revoked, false},
                        {C::disconnectedByPos, false},
                        {C::updatedAt, docdb::FieldValue::serverTimestamp()}});
    // The two writes are independent: with a code but no session only the code document is
    // updated, and with neither nothing is written.
    if (!sid.isEmpty())
        mergeFields(guard_, db_.collection(Collections::customerDisplaySessions).doc(sid), Map{{CDS::state, state},
                                                                                        {CDS::status, CDS::active},
                                                                                        {CDS::publicReadable, true},
                                                                                        {CDS::lastStateAt, docdb::FieldValue::serverTimestamp()},
                                                                                        {CDS::expiresAt, expires}});
}

QCoro::Task<std::optional<QString>> CustomerDisplaySessionService::currentPairingCode(std::optional<QString> shopId) {
    // With no shop given, the stored session's shop is used. A shop given as empty text does not
    // fall back: it finds no stored code and goes on to the session document.
    const QString shop = normBoutiqueId(shopId ? *shopId : storedText(LocalKeys::customerDisplaySessionIdBoutique));
    if (std::optional<QString> code = readStoredCode(shop)) co_return code;
    hydrateSessionIdFromStorage();
    // The session document is the second source, as it carries the code it was last published
    // with; without a session id there is nothing left to ask.
    if (sessionId_.isEmpty()) co_return std::nullopt;
    try {
        QCoro::Task<docdb::DocumentSnapshot> read = db_.collection(Collections::customerDisplaySessions).doc(sessionId_).get();
        const docdb::DocumentSnapshot snap = co_await read;
        // Checked like a stored code, so malformed text counts as none. The code is returned
        // without being stored locally.
        if (std::optional<QString> code = validCode(snap.data().value(CDS::pairingCode))) co_return code;
    } catch (const std::exception&) {
        // Unread, the session gives no code; the next publication stores one.
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> CustomerDisplaySessionService::resolvePairingCode(QString shopId) {
    shopId = shopId.trimmed();
    // A code held locally spares the remote read.
    if (std::optional<QString> code = readStoredCode(shopId)) co_return code;
    // Empty text is passed on as no shop, so that the lookup falls back on the stored session's
    // shop.
    QCoro::Task<std::optional<QString>> current = currentPairingCode(shopId.isEmpty() ? std::nullopt : std::optional<QString>(shopId));
    co_return co_await current;
}

// The local code and session stay, so the next publication makes the same code active again.
QCoro::Task<void> CustomerDisplaySessionService::disconnectRemoteDisplays(Boutique shop) { return revoke(std::move(shop), false); }

// The local code is dropped after the call, so the next ensureSession draws a new one and displays
// have to pair again with it.
QCoro::Task<void> CustomerDisplaySessionService::renewPairingCode(Boutique shop) { return revoke(std::move(shop), true); }

QCoro::Task<void> CustomerDisplaySessionService::revoke(Boutique shop, bool renewCode) {
    const QString shopId = normBoutiqueId(shop.id);
    if (shopId.isEmpty())
        throw dorvik::Error(dorvik::Code::InvalidArgument, QStringLiteral("boutique.id manquant"), QStringLiteral("boutique.id manquant"));
    // A shop that never published has no code, so nothing can follow it.
    const std::optional<QString> code = readStoredCode(shopId);
    if (!code) co_return;
    QCoro::Task<QString> signing = backend_.idToken();
    const QString token = co_await signing;
    ApiService api(backend_.http);
    const Map body{{CustomerDisplayApi::boutiqueId, shopId}, {CustomerDisplayApi::code, *code}, {CustomerDisplayApi::renewCode, renewCode}};
    QCoro::Task<ApiReply> call = api.post(CustomerDisplayApi::revokeRoute, body, token);
    co_await call;
    // Comes after the call: if signing or posting throws, the code is still stored and the renewal
    // can be asked for again.
    if (renewCode) forget(shopId);
}

void CustomerDisplaySessionService::forget(const QString& shopId) {
    store_.remove(LocalKeys::customerDisplayPairingCode(shopId));
    // The code belongs to one shop, but the session id is shared by the device. Renewing shop A
    // while B's session is stored removes A's code only and leaves B's session in place.
    if (storedText(LocalKeys::customerDisplaySessionIdBoutique).trimmed() != shopId) return;
    store_.remove(LocalKeys::customerDisplaySessionId);
    store_.remove(LocalKeys::customerDisplaySessionIdBoutique);
    // The member must be emptied too: hydrateSessionIdFromStorage reads the store only when it is
    // empty, so a kept id would let later states reach the old session.
    sessionId_.clear();
}
