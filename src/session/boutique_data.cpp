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

docdb::CollectionReference boutiques() { return LocalSession::services().db.collection(K::collection); }

docdb::Value searchTerms(const QString& nom) {
    docdb::Array terms;
    for (const QString& t : SearchTerms::setSearchParam(nom)) terms.push_back(docdb::Value(t));
    return docdb::Value(std::move(terms));
}

Utilisateur signedInUser() {
    std::optional<Utilisateur> user = LocalSession::sessionUser(LocalSession::services().store);
    if (!user) throw docdb::Error(docdb::Code::FailedPrecondition, QStringLiteral("No session user"));
    return std::move(*user);
}

const docdb::Map& sessionEntreprise(const Utilisateur& user) {
    if (!user.entreprise)
        throw docdb::Error(docdb::Code::FailedPrecondition, QStringLiteral("The session user has no enterprise"));
    return *user.entreprise;
}
}  // namespace

docdb::DocumentReference Boutique::find(const QString& id) { return boutiques().doc(id); }

docdb::DocumentReference Boutique::find(const docdb::Database& db, const QString& id) {
    return db.collection(K::collection).doc(id);
}

docdb::Query Boutique::get() { return get(signedInUser()); }

docdb::Query Boutique::get(const Utilisateur& sessionUser) {
    return boutiques().whereEqualTo(kEntrepriseId, sessionEntreprise(sessionUser).value(K::id));
}

QCoro::Task<void> Boutique::create(docdb::Map map) { co_await create(std::move(map), signedInUser()); }

QCoro::Task<void> Boutique::create(docdb::Map map, Utilisateur sessionUser) {
    map.insert(K::entreprise, sessionEntreprise(sessionUser));
    map.insert(K::searchTerme, searchTerms(map.value(K::nom).toString()));
    guardedAdd(LocalSession::services().guard, boutiques(), map);
    runInBackground(LocalSession::saveBoutiqueToLocal());
    co_return;
}

QCoro::Task<Boutique> Boutique::createDefaultForEntreprise(QString email, docdb::Map entreprise, QString nom,
                                                           QString telephone) {
    const docdb::Map map = RegistrationRecords::defaultShop(email, entreprise, nom, telephone);
    const docdb::DocumentReference ref = guardedAdd(LocalSession::services().guard, boutiques(), map);
    co_return fromJson(ref.id(), map);
}

QCoro::Task<void> Boutique::update(docdb::Map patch) const {
    if (patch.contains(K::nom)) patch.insert(K::searchTerme, searchTerms(patch.value(K::nom).toString()));
    LocalSession::listenStoreUpdate(*this);
    guardedUpdate(LocalSession::services().guard, find(id), patch);
    runInBackground(StorefrontPublicSync::applyBoutiquePatch(*this, patch));
    co_return;
}

QCoro::Task<void> Boutique::remove() const {
    runInBackground(StorefrontPublicSync::remove(id));
    guardedDelete(LocalSession::services().guard, find(id));
    runInBackground(LocalSession::saveBoutiqueToLocal());
    co_return;
}

QCoro::Task<std::optional<Boutique>> Boutique::loadWithSecrets(QString id) {
    const docdb::DocumentSnapshot snap = co_await getDocOfflineSafe(LocalSession::services().guard, find(id));
    if (!snap.exists()) co_return std::nullopt;
    co_return fromJson(id, snap.data());
}
