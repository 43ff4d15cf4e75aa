/*
 * Reads, watches and writes the promotions stored under a shop, and counts their uses. Reads go
 * through one conversion that throws on a promotion with unreadable dates; the watcher turns that
 * exception into an error callback, while the awaited reads let it reach their caller. Writes go
 * through the write guard, except a use counted as part of a sale, which is queued in that sale's
 * batch. An empty shop id is answered with an empty result or no write.
 */
#include "sale/social_promotion_service.h"

#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/social_promotion_keys.h"
#include "session/boutique_keys.h"

namespace {

// Recognises the marker toFirestore puts in cleared fields. The transform kind is checked because
// server timestamps and increments are transforms too and must be kept.
bool isRemovalMarker(const docdb::Value& v) {
    return v.isTransform() && v.toTransform().kind == docdb::Transform::Kind::Delete;
}

// A promotion whose dates are not timestamps fails the whole read, as its list cannot be trusted.
SocialPromotion read(const docdb::DocumentSnapshot& doc) {
    std::optional<SocialPromotion> p = SocialPromotion::fromFirestore(doc.id(), doc.data());
    if (!p) throw records::RecordError(records::ErrorKeys::invalidField, QStringLiteral("date_debut/date_fin"));
    return std::move(*p);
}

std::vector<SocialPromotion> readAll(const docdb::QuerySnapshot& snap) {
    std::vector<SocialPromotion> out;
    out.reserve(snap.docs().size());
    for (const docdb::DocumentSnapshot& doc : snap.docs()) out.push_back(read(doc));
    return out;
}

}  // namespace

namespace SocialPromotionService {

// The ids are filled in by a single arg call, so a percent sequence inside a shop id is not taken
// for a placeholder.
docdb::CollectionReference collection(const QString& boutiqueId, const docdb::Database& db) {
    return db.collection(QStringLiteral("%1/%2/%3").arg(BoutiqueKeys::collection, boutiqueId, collectionId));
}

docdb::Query ordered(const QString& boutiqueId, const docdb::Database& db) {
    return collection(boutiqueId, db).orderBy(updatedAt, true);
}

// An empty shop id reports an empty list at once, before this returns, and starts no listener.
// Otherwise onList gets the full list on each snapshot, not the changes.
docdb::ListenerRegistration watchPromotions(const QString& boutiqueId,
                                            std::function<void(std::vector<SocialPromotion>)> onList,
                                            docdb::ErrorCallback onError, const docdb::Database& db) {
    if (boutiqueId.isEmpty()) {
        if (onList) onList({});
        return {};
    }
    return ordered(boutiqueId, db).addSnapshotListener(
        [onList = std::move(onList), onError](const docdb::QuerySnapshot& snap) {
            std::vector<SocialPromotion> list;
            // The exception must not escape into the listener that made the call. It is passed on
            // as DataLoss, and onList is not called for that snapshot, so the screen keeps its
            // last good list.
            try {
                list = readAll(snap);
            } catch (const records::RecordError& e) {
                if (onError) onError(docdb::Error(docdb::Code::DataLoss, QString::fromUtf8(e.what())));
                return;
            }
            if (onList) onList(std::move(list));
        },
        std::move(onError));
}

// The id and database are taken by value because the coroutine may resume after the caller's own
// have gone. The guard is held by reference and must outlive the task.
QCoro::Task<std::vector<SocialPromotion>> getPromotions(QString boutiqueId, docdb::Database db, WriteGuardService& guard) {
    if (boutiqueId.isEmpty()) co_return std::vector<SocialPromotion>{};
    auto task = getQueryOfflineSafe(guard, ordered(boutiqueId, db));
    const docdb::QuerySnapshot snap = co_await task;
    co_return readAll(snap);
}

// A promotion with an id is merged into its document; one without an id is added as a new
// document.
void save(const QString& boutiqueId, const SocialPromotion& promotion, const docdb::Database& db, WriteGuardService& guard) {
    if (boutiqueId.isEmpty()) return;
    docdb::Map map = promotion.toFirestore();
    map.insert(createdAt, docdb::FieldValue::serverTimestamp());
    if (!promotion.id.isEmpty()) {
        // The loaded count may be behind uses recorded since. Writing it back would undo them, so
        // an edit leaves the stored count alone.
        map.remove(SocialPromotionKeys::utilisations);
        docdb::SetOptions merge;
        merge.merge = true;
        guardedSet(guard, collection(boutiqueId, db).doc(promotion.id), map, merge);
        return;
    }
    // A new document has no fields to remove, so the markers are filtered out and the cleared
    // fields are simply absent.
    docdb::Map fresh;
    for (const auto& [key, value] : map)
        if (!isRemovalMarker(value)) fresh.insert(key, value);
    guardedAdd(guard, collection(boutiqueId, db), fresh);
}

void remove(const QString& boutiqueId, const QString& promotionId, const docdb::Database& db, WriteGuardService& guard) {
    if (boutiqueId.isEmpty() || promotionId.isEmpty()) return;
    guardedDelete(guard, collection(boutiqueId, db).doc(promotionId));
}

// The stored code is matched exactly, so the input is trimmed and capitalised the way toFirestore
// writes it: " awa10 " finds "AWA10". A blank code finds nothing and runs no query.
QCoro::Task<std::optional<SocialPromotion>> findByCode(QString boutiqueId, QString code, docdb::Database db,
                                                       WriteGuardService& guard) {
    const QString wanted = code.trimmed().toUpper();
    if (boutiqueId.isEmpty() || wanted.isEmpty()) co_return std::nullopt;
    auto task = getQueryOfflineSafe(guard, collection(boutiqueId, db).whereEqualTo(SocialPromotionKeys::code, wanted).limit(1));
    const docdb::QuerySnapshot snap = co_await task;
    if (snap.docs().empty()) co_return std::nullopt;
    co_return read(snap.docs().front());
}

// excludeId lets a promotion being edited keep its own code: if p1 holds "AWA10", the code is
// available when p1 is excluded and taken otherwise. A blank code counts as available here, so
// callers must refuse it themselves.
QCoro::Task<bool> isCodeAvailable(QString boutiqueId, QString code, std::optional<QString> excludeId, docdb::Database db,
                                  WriteGuardService& guard) {
    auto task = findByCode(boutiqueId, code, db, guard);
    const std::optional<SocialPromotion> found = co_await task;
    co_return !found || (excludeId && found->id == *excludeId);
}

namespace {
// An increment rather than a computed total, so uses recorded by two tills at once add up instead
// of one overwriting the other.
docdb::Map oneMoreUse() {
    return docdb::Map{{SocialPromotionKeys::utilisations, docdb::FieldValue::increment(qint64(1))},
                      {updatedAt, docdb::FieldValue::serverTimestamp()}};
}
}  // namespace

// Counts a use as a write of its own, for a use that is not part of a ledger batch. Calling this
// and queueUsage for the same sale would count it twice.
void incrementUsage(const QString& boutiqueId, const QString& promotionId, const docdb::Database& db,
                    WriteGuardService& guard) {
    if (boutiqueId.isEmpty() || promotionId.isEmpty()) return;
    guardedUpdate(guard, collection(boutiqueId, db).doc(promotionId), oneMoreUse());
}

// Only queues the count; it is written when the caller commits the batch, together with the
// batch's other writes.
void queueUsage(LedgerBatch& ledger, const QString& boutiqueId, const QString& promotionId, const docdb::Database& db) {
    if (boutiqueId.isEmpty() || promotionId.isEmpty()) return;
    ledger.update(collection(boutiqueId, db).doc(promotionId), oneMoreUse());
}

}  // namespace SocialPromotionService
