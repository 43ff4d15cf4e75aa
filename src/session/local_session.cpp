/*
 * Carries the signed-in session from boot to sign-out. Boot uses the stored user if there is one
 * and otherwise the user's document; a refresh reads the document again. A document is repaired
 * before it is parsed, and a disabled account ends the session on both ways. Listeners, hooks and
 * a generation counter sit in one shared State: teardown raises the counter, and a refresh
 * compares it after waiting, so that it does not write back a session that has ended.
 */
#include "session/local_session.h"

#include "docdb/json.h"
#include "errors/what_of.h"
#include "foundation/device_helpers.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "foundation/record_fields.h"
#include "platform/key_value_store.h"
#include "platform/wait_latch.h"
#include "roles/role_permission_service.h"
#include "session/boutique_keys.h"
#include "session/local_session_state.h"
#include "session/session_listeners.h"
#include "session/session_log.h"
#include "session/session_services.h"
#include "session/session_user.h"

#include <QDebug>

namespace LocalSession {

using namespace detail;
namespace UK = UtilisateurKeys;

namespace {
// JSON has no timestamp kind, so timestamps are turned into text at any depth of maps and arrays:
// 5 seconds and 20 nanoseconds become "Timestamp(seconds=5, nanoseconds=20)". Other values pass
// unchanged.
docdb::Value timestampsAsText(const docdb::Value& v) {
    if (v.isTimestamp()) {
        const docdb::Timestamp t = v.toTimestamp();
        return QStringLiteral("Timestamp(seconds=%1, nanoseconds=%2)").arg(t.seconds).arg(t.nanoseconds);
    }
    if (v.isMap()) {
        docdb::Map out;
        for (const auto& [k, inner] : v.toMap()) out.insert(k, timestampsAsText(inner));
        return out;
    }
    if (v.isArray()) {
        docdb::Array out;
        for (const docdb::Value& inner : v.toArray()) out.push_back(timestampsAsText(inner));
        return out;
    }
    return v;
}

// A disabled account found at boot: out of the authentication service and the store.
QCoro::Task<bool> endDisabledSession(const SessionServices& session) {
    // The short way out, used at boot: it removes the two keys that runMigration takes as a live
    // session, where disconnectSession also stops the listeners and clears the other sign-out
    // keys.
    co_await session.auth.signOut();
    session.store.remove(LocalKeys::connected);
    session.store.remove(LocalKeys::user);
    co_return false;
}

// writeUser is false when the user came from the store and true when he was just read from his
// document.
QCoro::Task<bool> activate(const SessionServices& session, Utilisateur user, bool writeUser) {
    if (writeUser) setSessionUser(session.store, user);
    session.store.write(LocalKeys::connected, true);
    // A cached session keeps its stored shop list; a fresh one always rebuilds it.
    const bool needShops = writeUser || !session.store.hasData(LocalKeys::boutiques);
    // Offline the shop list is not rebuilt, yet the session still counts as usable.
    if (needShops && hasNetworkConnectivity()) co_await saveBoutiqueToLocal(session);
    syncRolePermissions(session);
    co_return true;
}
}  // namespace

// ---- Detail -------------------------------------------------------------------------------------

namespace detail {
// Built at first use and shared by the whole process, so hooks and listeners are not tied to one
// SessionServices.
State& state() {
    static State s;
    return s;
}
bool signedIn(const SessionServices& session) { return session.auth.currentUser().has_value(); }
bool hasUser(const SessionServices& session) {
    return session.store.isOpen() && session.store.hasData(LocalKeys::user);
}
// Accepts an id or code stored as text or as an integer: 42 gives "42". Other kinds give an empty
// text, which the callers treat as absent.
QString textOf(const docdb::Value& v) {
    if (v.isString()) return v.toString();
    if (v.isInt()) return QString::number(v.toInt());
    return {};
}
}  // namespace detail

// ---- Hooks ----------------------------------------------------------------------------------------

const QStringList& signOutKeys() {
    static const QStringList keys = {LocalKeys::connected, LocalKeys::user,    LocalKeys::boutiques, LocalKeys::lastCaisse,
                                     LocalKeys::favoris,   LocalKeys::caisse,  LocalKeys::caisseUser};
    return keys;
}

void setSignedOutHandler(std::function<void()> handler) { state().signedOut = std::move(handler); }
void setMigrationScheduler(std::function<void()> scheduler) { state().migration = std::move(scheduler); }
// Disposers add up, where the two setters above replace. Sign-out runs them without removing them,
// so one registration serves later sign-outs too.
void addSignOutDisposer(std::function<QCoro::Task<void>()> disposer) { state().disposers.push_back(std::move(disposer)); }
void resetHooksForTests() {
    state().signedOut = {};
    state().migration = {};
    state().disposers.clear();
}

// ---- Identity -------------------------------------------------------------------------------------

QString sessionEntrepriseId(const Utilisateur& user) {
    if (user.entreprise) {
        const QString id = textOf(user.entreprise->value(UK::id));
        // An enterprise map whose id is empty or of another kind does not settle the matter; the
        // shop's enterprise is tried next.
        if (!id.isEmpty()) return id;
    }
    const docdb::Value shopEntreprise = user.boutique.value(UK::entreprise);
    if (shopEntreprise.isMap()) return textOf(shopEntreprise.toMap().value(UK::id));
    return {};
}

QString encodeUserForStorage(const Utilisateur& user) {
    return QString::fromUtf8(docdb::json::write(timestampsAsText(user.toJson())));
}

// ---- Boot and refresh -------------------------------------------------------------------------------

QCoro::Task<std::optional<platform::AuthUser>> resolveInitialAuthUser(const SessionServices& session) {
    auto& auth = session.auth;
    // A user already known skips the wait, which may otherwise last up to kAuthStateWaitMs.
    if (auto current = auth.currentUser()) co_return current;
    try {
        co_return co_await auth.firstAuthState(kAuthStateWaitMs);
    } catch (...) {
        // No first state in time: whoever is signed in now decides.
        qCInfo(lcSession) << "no first sign-in state:" << dorvik::whatOf(std::current_exception());
        co_return auth.currentUser();
    }
}

QCoro::Task<bool> restoreLocalSessionFromFirebase(const SessionServices& session) {
    const auto authUser = session.auth.currentUser();
    if (!authUser) co_return false;

    // An unreadable stored copy counts as none: the user's document replaces it.
    std::optional<Utilisateur> cached = sessionUser(session.store);
    // A copy stored without its id is taken as the signed-in account's, so it can be used without
    // reading the document.
    if (cached && cached->id.isEmpty()) cached->id = authUser->uid;
    if (cached && !cached->id.isEmpty()) {
        // With a stored copy the document is not read at all, so boot does not depend on the
        // network. The status tested is the stored one; later changes have to come through a
        // refresh.
        if (!cached->status) co_return co_await endDisabledSession(session);
        co_return co_await activate(session, *cached, false);
    }

    const docdb::DocumentReference ref = Utilisateur::find(session.db, authUser->uid);
    docdb::DocumentSnapshot snap;
    // Remembers the failure for the cache attempt below, because C++ does not allow co_await
    // inside a catch block.
    bool read = false;
    try {
        snap = co_await ref.get(firestoreReadOptions(session.guard));
        read = true;
    } catch (const std::exception& e) {
        qWarning() << "session: user document unreadable, trying the cache:" << e.what();
    }
    if (!read) {
        try {
            snap = co_await ref.get(docdb::Source::Cache);
        } catch (const std::exception& e) {
            qWarning() << "session: user document not in the cache either:" << e.what();
            co_return false;
        }
    }
    if (!snap.exists()) co_return false;  // the authentication session stays
    docdb::Map data = co_await repairUserDocDataIfNeeded(session, authUser->uid, snap.data());
    const Utilisateur user = Utilisateur::fromJson(snap.id(), data);
    if (!user.status) co_return co_await endDisabledSession(session);
    co_return co_await activate(session, user, true);
}

QCoro::Task<docdb::Map> repairUserDocDataIfNeeded(const SessionServices& session, QString userId, docdb::Map data) {
    // Only an account with a code that is not root is repaired, and only when its shop is a map
    // without a usable id. A shop that is absent or already has an id returns the data unchanged.
    if (textOf(data.value(UK::code)).isEmpty() || data.value(UK::isRoot).toBool()) co_return data;
    const docdb::Value shopValue = data.value(UK::boutique);
    if (!shopValue.isMap() || !textOf(shopValue.toMap().value(UK::id)).isEmpty()) co_return data;
    QString entrepriseId;
    // The user's own enterprise comes first and the one inside the shop map second, the same order
    // as in sessionEntrepriseId.
    if (data.value(UK::entreprise).isMap()) entrepriseId = textOf(data.value(UK::entreprise).toMap().value(UK::id));
    if (entrepriseId.isEmpty() && shopValue.toMap().value(UK::entreprise).isMap())
        entrepriseId = textOf(shopValue.toMap().value(UK::entreprise).toMap().value(UK::id));
    if (entrepriseId.isEmpty() || !hasNetworkConnectivity()) co_return data;

    // Takes one shop of the enterprise; no order is asked for, so with several shops the query
    // decides which.
    const docdb::Query first = session.db
                                   .collection(BoutiqueKeys::collection)
                                   .whereEqualTo(records::entrepriseIdPath, entrepriseId)
                                   .limit(1);
    const docdb::QuerySnapshot shops = co_await first.get();
    if (shops.empty()) co_return data;
    docdb::Map shopMap = shops.docs().front().data();
    // The document's own id is put into the map; without an id the next read would call for the
    // same repair again.
    shopMap.insert(UK::id, shops.docs().front().id());
    docdb::Map patch;
    patch.insert(UK::boutique, shopMap);
    guardedUpdate(session.guard, Utilisateur::find(session.db, userId), patch);
    // The write above is not awaited, so the shop also goes into the returned data, which the
    // caller parses at once.
    data.insert(UK::boutique, shopMap);
    co_return data;
}

QCoro::Task<void> updateUserLocalData(const SessionServices& session, bool all) {
    const auto authUser = session.auth.currentUser();
    if (!authUser) co_return;
    // Taken before the first wait. If a sign-out raises it from 3 to 4 meanwhile, the checks below
    // stop this refresh, even when someone has signed in again and signedIn() alone would say yes.
    const quint64 generation = state().generation;
    docdb::DocumentSnapshot snap;
    try {
        snap = co_await Utilisateur::find(session.db, authUser->uid).get();
    } catch (...) {
        const auto error = std::current_exception();
        // A refused read, or one that failed because the session ended during it, is dropped
        // quietly. Other errors go on to the caller.
        if (dorvik::hasCode(error, docdb::Code::PermissionDenied) || !signedIn(session) || generation != state().generation) co_return;
        std::rethrow_exception(error);
    }
    if (!snap.exists()) co_return;
    docdb::Map data = co_await repairUserDocDataIfNeeded(session, authUser->uid, snap.data());
    // Signed out meanwhile: nothing may write the session back.
    if (generation != state().generation || !signedIn(session)) co_return;
    const Utilisateur user = Utilisateur::fromJson(snap.id(), data);
    if (user.status) {
        setSessionUser(session.store, user);
        if (all) co_await saveBoutiqueToLocal(session);
        syncRolePermissions(session);
        co_return;
    }
    // The account is disabled: teardown finishes before the handler is called, so whatever it
    // shows starts with the session's keys removed.
    co_await disconnectSession(session);
    if (state().signedOut) state().signedOut();
}

// ---- End of the session -----------------------------------------------------------------------------

QCoro::Task<void> cancelSessionListeners(const SessionServices& session) {
    State& s = state();
    // Raised before the first wait, so that a refresh in progress already sees the session as
    // ended when it resumes.
    ++s.generation;
    s.user.remove();
    s.entreprise.remove();
    for (auto& [id, reg] : s.shops) reg.remove();
    session.listeners.cancelAll();
    // QCoro tasks start when they are called, so the services all begin stopping before the first
    // is awaited. Each is awaited in its own try, so that one std::exception does not keep the
    // rest from being waited for.
    std::vector<QCoro::Task<void>> pending;
    pending.push_back(session.roles.dispose());
    for (const auto& dispose : s.disposers) pending.push_back(dispose());
    for (auto& task : pending) {
        try {
            co_await std::move(task);
        } catch (const std::exception& e) {
            qWarning() << "session: a service failed to stop:" << e.what();
        }
    }
    s.user = {};
    s.entreprise = {};
    s.shops.clear();
}

// Waits for nothing and covers only the registrations held in State; the roles service, the
// session's other listeners and the disposers are left alone.
void dropListeners() {
    State& s = state();
    ++s.generation;
    s.user.remove();
    s.entreprise.remove();
    for (auto& [id, reg] : s.shops) reg.remove();
    s.user = {};
    s.entreprise = {};
    s.shops.clear();
}

QCoro::Task<void> disconnectSession(const SessionServices& session) {
    co_await cancelSessionListeners(session);
    // Runs after the listeners have stopped, so that none of them writes a key back. The keys go
    // before the wait on the authentication service, so a sign-out it does not confirm within
    // kSignOutWaitMs still clears the local session.
    for (const QString& key : signOutKeys()) session.store.remove(key);
    session.store.flush();
    const bool done = co_await platform::finishesWithin(session.auth.signOut(), kSignOutWaitMs, session.auth.clock());
    if (!done) qWarning() << "session: the authentication service did not confirm the sign-out in time";
}

void runMigration(platform::KeyValueStore& store) {
    // Both keys are required, since a stored user alone does not mean the session was activated.
    // With no scheduler set, nothing happens.
    if (!store.hasData(LocalKeys::user) || !store.hasData(LocalKeys::connected)) return;
    if (state().migration) state().migration();
}

}  // namespace LocalSession
