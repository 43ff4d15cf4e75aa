#include "session/entreprise.h"

#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "session/boutique.h"
#include "session/registration_records.h"
#include "session/session_listeners.h"
#include "session/session_services.h"

namespace K = EntrepriseKeys;

namespace {
const QString& kEntrepriseId = records::entrepriseIdPath;

docdb::CollectionReference entreprises() { return LocalSession::services().db.collection(K::collection); }

// Copies the enterprise of the snapshot into each of its shops.
QCoro::Task<void> propagate(docdb::DocumentSnapshot snap) {
    if (!snap.exists()) co_return;
    const Entreprise e = Entreprise::fromJson(snap.id(), snap.data());
    const docdb::QuerySnapshot shops = co_await LocalSession::services().db
                                           .collection(BoutiqueKeys::collection)
                                           .whereEqualTo(kEntrepriseId, e.id)
                                           .get();
    const docdb::Map copy = e.toJson();
    for (const docdb::DocumentSnapshot& doc : shops.docs()) {
        try {
            const Boutique shop = Boutique::fromJson(doc.id(), doc.data());
            runInBackground(shop.update(docdb::Map{{BoutiqueKeys::entreprise, copy}}));
        } catch (const std::exception&) {
            // A shop that cannot be read keeps its copy; the others still follow.
        }
    }
}
}  // namespace

docdb::DocumentReference Entreprise::find(const QString& id) { return entreprises().doc(id); }

QCoro::Task<docdb::DocumentReference> Entreprise::create(docdb::Map& map) {
    RegistrationRecords::addEntrepriseSearchTerms(map);
    co_return guardedAdd(LocalSession::services().guard, entreprises(), map);
}

QCoro::Task<void> Entreprise::update(docdb::Map patch) const {
    onUpdate();
    guardedUpdate(LocalSession::services().guard, find(id), patch);
    co_return;
}

void Entreprise::onUpdate() const {
    if (id.isEmpty() || !LocalSession::hasServices()) return;
    const QString entrepriseId = id;
    // Kept with the session's listeners so that sign-out stops the copies from following.
    LocalSession::services().listeners.follow(SessionListeners::entreprisePropagationKey(entrepriseId), [entrepriseId] {
        return find(entrepriseId).addSnapshotListener(
            [](const docdb::DocumentSnapshot& snap) { runInBackground(propagate(snap)); },
            [](const docdb::Error&) {}, docdb::MetadataChanges::Include);
    });
}

QCoro::Task<bool> Entreprise::showsDeliveryStatusOnDocuments(QString entrepriseId) {
    if (entrepriseId.isEmpty()) co_return false;
    try {
        auto reading = getDocOfflineSafe(LocalSession::services().guard, find(entrepriseId));
        const docdb::DocumentSnapshot snap = co_await reading;
        co_return showsDeliveryStatusOnDocuments(snap);
    } catch (const std::exception&) {
        co_return false;
    }
}

bool Entreprise::showsDeliveryStatusOnDocuments(const docdb::DocumentSnapshot& entreprise) {
    const docdb::Value v = entreprise.data().value(QStringLiteral("showDeliveryStatusOnDocuments"));
    return v.isBool() && v.toBool();
}
