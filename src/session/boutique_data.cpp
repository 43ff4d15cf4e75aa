/*
 * Builds the queries for shop documents and issues their writes, limited to the enterprise of the
 * session user. Writes go through the guarded helpers and are not awaited; rebuilding the local
 * shop list and refreshing the public storefront copy run as background tasks. A method's task can
 * therefore finish while that work is still under way. The search terms are derived from the name,
 * so create() and update() recompute them whenever they write it.
 */
#include "session/boutique.h"

#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "session/local_session.h"
#include "session/registration_records.h"
#include "session/session_user.h"
#include "session/session_services.h"
#include "session/storefront_public_sync.h"
#include "session/utilisateur.h"

namespace K = BoutiqueKeys;

namespace {
const QString& kEntrepriseId = records::entrepriseIdPath;

docdb::CollectionReference boutiques(const docdb::Database& db) { return db.collection(K::collection); }

docdb::Value searchTerms(const QString& nom) {
    docdb::Array terms;
    for (const QString& t : SearchTerms::setSearchParam(nom)) terms.push_back(docdb::Value(t));
    return docdb::Value(std::move(terms));
}

// With no session user this throws FailedPrecondition; inside a coroutine such as create() the
// exception reaches the caller when the task is awaited.
Utilisateur signedInUser(platform::KeyValueStore& store) {
    std::optional<Utilisateur> user = LocalSession::sessionUser(store);
    if (!user) throw docdb::Error(docdb::Code::FailedPrecondition, QStringLiteral("No session user"));
    return std::move(*user);
}

// The result points into the given user, so it is valid only as long as that user lives.
const docdb::Map& sessionEntreprise(const Utilisateur& user) {
    if (!user.entreprise)
        throw docdb::Error(docdb::Code::FailedPrecondition, QStringLiteral("The session user has no enterprise"));
    return *user.entreprise;
}
}  // namespace

docdb::DocumentReference Boutique::find(const docdb::Database& db, const QString& id) {
    return boutiques(db).doc(id);
}

docdb::Query Boutique::get(const docdb::Database& db, platform::KeyValueStore& store) {
    return get(db, signedInUser(store));
}

docdb::Query Boutique::get(const docdb::Database& db, const Utilisateur& sessionUser) {
    return boutiques(db).whereEqualTo(kEntrepriseId, sessionEntreprise(sessionUser).value(K::id));
}

QCoro::Task<void> Boutique::create(const SessionServices& session, docdb::Map map) {
    co_await create(session, std::move(map), signedInUser(session.store));
}

QCoro::Task<void> Boutique::create(const SessionServices& session, docdb::Map map, Utilisateur sessionUser) {
    // This is the field get() filters by, so the new shop appears in the same user's list.
    map.insert(K::entreprise, sessionEntreprise(sessionUser));
    map.insert(K::searchTerme, searchTerms(map.value(K::nom).toString()));
    guardedAdd(session.guard, boutiques(session.db), map);
    // Started after the add has been issued, so that the rebuild can take in the new shop.
    runInBackground(LocalSession::saveBoutiqueToLocal(session));
    co_return;
}

QCoro::Task<Boutique> Boutique::createDefaultForEntreprise(docdb::Database db, WriteGuardService& guard, QString email,
                                                           docdb::Map entreprise, QString nom, QString telephone) {
    const docdb::Map map = RegistrationRecords::defaultShop(email, entreprise, nom, telephone);
    const docdb::DocumentReference ref = guardedAdd(guard, boutiques(db), map);
    // The shop is built from the map just written and the new document's id, with no read back.
    // The map is const, so the fromJson() overload that leaves it unchanged is chosen.
    co_return fromJson(ref.id(), map);
}

// This object keeps its old field values: the patch goes to the document, and the storefront sync
// gets both the old shop and the patch.
QCoro::Task<void> Boutique::update(const SessionServices& session, docdb::Map patch) const {
    // A patch without a name leaves the stored search terms alone.
    if (patch.contains(K::nom)) patch.insert(K::searchTerme, searchTerms(patch.value(K::nom).toString()));
    LocalSession::listenStoreUpdate(session, *this);
    guardedUpdate(session.guard, find(session.db, id), patch);
    runInBackground(StorefrontPublicSync::applyBoutiquePatch(session.db, session.guard, *this, patch));
    co_return;
}

QCoro::Task<void> Boutique::remove(const SessionServices& session) const {
    runInBackground(StorefrontPublicSync::remove(session.db, session.guard, id));
    guardedDelete(session.guard, find(session.db, id));
    runInBackground(LocalSession::saveBoutiqueToLocal(session));
    co_return;
}

QCoro::Task<std::optional<Boutique>> Boutique::loadWithSecrets(docdb::Database db, WriteGuardService& guard, QString id) {
    const docdb::DocumentSnapshot snap = co_await getDocOfflineSafe(guard, find(db, id));
    // A missing document gives nullopt, while one with malformed fields makes fromJson() throw.
    if (!snap.exists()) co_return std::nullopt;
    co_return fromJson(id, snap.data());
}
