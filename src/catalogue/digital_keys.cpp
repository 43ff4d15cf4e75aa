/*
 * Stores a product's resale keys as documents in a subcollection under the product and keeps the
 * product's stock in step with how many are still available. An import writes the keys in batches,
 * one after the other, then recounts and writes that count to the product and to its storefront
 * copy if there is one. The count comes from the server when it can be reached and from the local
 * copy otherwise. Pasted text can be cut into keys beforehand with splitKeys.
 */
#include "catalogue/digital_produit_service.h"

#include "catalogue/catalogue_rights.h"
#include "catalogue/produit_keys.h"
#include "catalogue/storefront_produit_sync.h"
#include "errors/error.h"
#include "foundation/offline_safe.h"

#include <QRegularExpression>

namespace F = DigitalKeyFields;

namespace DigitalProduitService {

namespace {
docdb::DocumentReference produitRef(const docdb::Database& db, const QString& produitId) {
    return db.collection(ProduitKeys::collection).doc(produitId);
}

docdb::Query availableKeys(const docdb::Database& db, const QString& produitId) {
    return keysCollection(db, produitId).whereEqualTo(F::statut, F::disponible);
}

// The status written here is the one availableKeys filters on, so a key counts towards the stock
// from the moment it is stored.
docdb::Map newKey(const QString& valeur) {
    return docdb::Map{{F::valeur, valeur}, {F::statut, F::disponible}, {F::createdAt, docdb::FieldValue::serverTimestamp()}};
}

// Carries only the two counts, never a key's value, so the error can be shown or logged without
// giving a key away.
dorvik::Error importRefused(int stored, qsizetype asked) {
    return dorvik::Error(QString::fromLatin1(dorvik::Code::Aborted), QStringLiteral("digital_keys_import_failed"),
                         QStringLiteral("%1 of %2 keys stored").arg(stored).arg(asked));
}

// Both the product and its storefront copy are written from this one map, so they get the same
// number. Tracking is switched on with it, even when the count is 0.
docdb::Map stockFields(qint64 n) {
    return docdb::Map{{ProduitKeys::stock, n},
                      {ProduitKeys::suivreStock, true},
                      {F::updatedAt, docdb::FieldValue::serverTimestamp()}};
}

void warnStorefrontUnread(const std::exception& e) {
    qWarning("storefront copy of a product not read for its key stock: %s", e.what());
}

}  // namespace

docdb::CollectionReference keysCollection(const docdb::Database& db, const QString& produitId) {
    return produitRef(db, produitId).collection(F::collection);
}

// The database handle and the id are taken by value because the coroutine needs them after it
// suspends; guard is a reference and must outlive the task.
QCoro::Task<qint64> countAvailableKeys(WriteGuardService& guard, docdb::Database db, QString produitId) {
    const docdb::Query query = availableKeys(db, produitId);
    std::vector<docdb::AggregateField> count(1);
    const auto aggregate = co_await getFirestoreAggregateOnline(guard, query, std::move(count));
    if (aggregate) co_return aggregate->count();
    // Offline the server cannot count; the local copy holds the keys, queued ones included.
    const docdb::QuerySnapshot local = co_await getQueryOfflineSafe(guard, query);
    qint64 n = 0;
    for (const docdb::DocumentSnapshot& doc : local.docs())
        if (doc.get(F::statut) == docdb::Value(F::disponible)) ++n;
    co_return n;
}

QCoro::Task<int> importKeys(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db, QString produitId, QStringList keys) {
    CatalogueRights::require(session, UserAction::ajouterModifierDesProduits);
    QStringList values;
    // Blanks are dropped before batching, so the batch bounds and the total named in a refusal
    // count real keys only.
    for (const QString& k : keys) {
        const QString t = k.trimmed();
        if (!t.isEmpty()) values << t;
    }
    bool refused = false;
    int stored = 0;
    // With a batch size of 100, 250 keys would go as 0 to 99, 100 to 199 and 200 to 249. The first
    // refused batch ends the loop, and the ones after it are not attempted.
    for (qsizetype from = 0; from < values.size() && !refused; from += F::importBatchSize) {
        docdb::WriteBatch batch = db.batch();
        const qsizetype to = std::min<qsizetype>(from + F::importBatchSize, values.size());
        for (qsizetype i = from; i < to; ++i)
            batch.set(keysCollection(db, produitId).doc(), newKey(values[i]));
        // Confirmed, or still pending after the bounded wait (then the offline queue sends it).
        if (co_await commitBatchOfflineSafe(guard, std::move(batch), F::queueTag)) stored += int(to - from);
        else refused = true;
    }
    // Runs before the throw on purpose: batches that went in before a refusal stay stored, and the
    // stock must include them.
    co_await syncKeyStockCount(guard, db, produitId);
    if (refused) throw importRefused(stored, values.size());
    co_return stored;
}

QCoro::Task<void> syncKeyStockCount(WriteGuardService& guard, docdb::Database db, QString produitId) {
    const qint64 n = co_await countAvailableKeys(guard, db, produitId);
    const docdb::Map fields = stockFields(n);
    guardedUpdate(guard, produitRef(db, produitId), fields);
    // Only a published product has a storefront copy; none is made here. A copy that cannot be
    // read now keeps its former stock until the next sync, as a failed write would.
    const docdb::DocumentReference vitrine = StorefrontProduitSync::publicCopy(db, produitId);
    // Stays empty when the read fails, which the test below treats like a product without a copy.
    std::optional<docdb::DocumentSnapshot> snapshot;
    try {
        snapshot = co_await getDocOfflineSafe(guard, vitrine);
    } catch (const std::exception& e) {
        warnStorefrontUnread(e);
    }
    if (snapshot && snapshot->exists()) guardedSet(guard, vitrine, fields, docdb::SetOptions{true, std::nullopt});
}

QStringList splitKeys(const QString& text) {
    // A run of separators is one cut, so "A,,B;" followed by a line break and "C" gives A, B and
    // C. The carriage return of a Windows line ending is removed by the trim.
    static const QRegularExpression separators(QStringLiteral("[\n,;]+"));
    QStringList out;
    for (const QString& piece : text.split(separators)) {
        const QString t = piece.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

}  // namespace DigitalProduitService
