/*
 * Finds, creates and updates enterprise documents and keeps the shops' embedded copies in step. An
 * update first makes sure a snapshot listener follows the document, then hands over the write;
 * each snapshot starts a background pass that looks up the shops by enterprise id and patches them
 * one by one. The listener belongs to the session's listeners and ends with them.
 */
#include "session/entreprise.h"

#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "session/boutique.h"
#include "session/registration_records.h"
#include "session/session_listeners.h"
#include "session/session_services.h"

namespace EK = EntrepriseKeys;

namespace {
const QString& kEntrepriseIdField = records::entrepriseIdPath;

docdb::CollectionReference entreprises(const docdb::Database& db) { return db.collection(EK::collection); }

// Copies the enterprise of the snapshot into each of its shops.
QCoro::Task<void> propagate(const SessionServices& session, docdb::DocumentSnapshot snap) {
    // A deleted enterprise leaves its shops' copies as they are.
    if (!snap.exists()) co_return;
    // A record that cannot be parsed ends the whole pass here, before a shop is touched; the try
    // further down covers single shops only.
    const Entreprise e = Entreprise::fromJson(snap.id(), snap.data());
    const docdb::QuerySnapshot shops = co_await session.db
                                           .collection(BoutiqueKeys::collection)
                                           .whereEqualTo(kEntrepriseIdField, e.id)
                                           .get();
    const docdb::Map copy = e.toJson();
    for (const docdb::DocumentSnapshot& doc : shops.docs()) {
        try {
            const Boutique shop = Boutique::fromJson(doc.id(), doc.data());
            // Not awaited, so the loop goes on to the next shop while this write runs. The patch
            // replaces only the embedded enterprise.
            runInBackground(shop.update(session, docdb::Map{{BoutiqueKeys::entreprise, copy}}));
        } catch (const std::exception&) {
            // A shop that cannot be read keeps its copy; the others still follow.
        }
    }
}
}  // namespace

docdb::DocumentReference Entreprise::find(const docdb::Database& db, const QString& id) { return entreprises(db).doc(id); }

QCoro::Task<docdb::DocumentReference> Entreprise::create(docdb::Database db, WriteGuardService& guard, docdb::Map& map) {
    // Must come before the add, which takes the map as it then stands.
    RegistrationRecords::addEntrepriseSearchTerms(map);
    co_return guardedAdd(guard, entreprises(db), map);
}

QCoro::Task<void> Entreprise::update(const SessionServices& session, docdb::Map patch) const {
    // The follower is in place before the write, so that the snapshot this change causes reaches
    // the shops.
    onUpdate(session);
    guardedUpdate(session.guard, find(session.db, id), patch);
    co_return;
}

void Entreprise::onUpdate(const SessionServices& session) const {
    if (id.isEmpty()) return;
    // The follower can run after this object is gone, so it captures a copy of the id and not the
    // object.
    const QString entrepriseId = id;
    // Kept with the session's listeners so that sign-out stops the copies from following.
    session.listeners.follow(SessionListeners::entreprisePropagationKey(entrepriseId), [s = &session, entrepriseId] {
        return find(s->db, entrepriseId)
            .addSnapshotListener([s](const docdb::DocumentSnapshot& snap) { runInBackground(propagate(*s, snap)); },
                                 [](const docdb::Error&) {}, docdb::MetadataChanges::Include);
    });
}

QCoro::Task<bool> Entreprise::showsDeliveryStatusOnDocuments(docdb::Database db, WriteGuardService& guard,
                                                             QString entrepriseId) {
    if (entrepriseId.isEmpty()) co_return false;
    try {
        auto reading = getDocOfflineSafe(guard, find(db, entrepriseId));
        const docdb::DocumentSnapshot snap = co_await reading;
        co_return showsDeliveryStatusOnDocuments(snap);
    } catch (const std::exception&) {
        co_return false;
    }
}

bool Entreprise::showsDeliveryStatusOnDocuments(const docdb::DocumentSnapshot& entreprise) {
    // Only a stored boolean true turns the switch on; the text "true" or the number 1 reads as
    // off.
    const docdb::Value v = entreprise.data().value(QStringLiteral("showDeliveryStatusOnDocuments"));
    return v.isBool() && v.toBool();
}
