/*
 * Builds a payment's ledger entry and merges it into the document named by the payment reference.
 * recordPosPayment() passes the output of posFields() to upsert(), which stamps the time and logs
 * a failed write instead of throwing.
 */
#include "backend/djomy_payment_ledger.h"

#include "mobile_money/boutique_djomy_keys.h"

#include <QDebug>

using docdb::Map;
namespace K = BoutiqueDjomyKeys;

namespace backend::DjomyPaymentLedger {

// Blank optional fields are left out, so a merge keeps the value already stored. The other fields
// are written even when blank, so a later call for the same reference must carry the whole payment
// again.
Map posFields(const PosPayment& p, bool isNew) {
    Map m;
    m.insert(K::source, K::posSource);
    m.insert(K::boutiqueId, p.boutiqueId);
    m.insert(K::boutiqueNom, p.boutiqueNom);
    if (!p.entrepriseId.isEmpty()) m.insert(K::entrepriseId, p.entrepriseId);
    m.insert(K::amount, p.amount);
    m.insert(K::devise, p.devise);
    m.insert(K::phone, p.phone);
    m.insert(K::paymentMethod, p.methodCode);
    m.insert(K::reference, p.reference);
    m.insert(K::status, p.status);
    if (!p.credentialsSource.isEmpty()) m.insert(K::credentialsSource, p.credentialsSource);
    // Sent on an update, this would replace the original creation time.
    if (isNew) m.insert(K::createdAt, docdb::FieldValue::serverTimestamp());
    return m;
}

QCoro::Task<void> recordPosPayment(docdb::Database db, PosPayment payment, bool isNew) {
    const QString reference = payment.reference;
    QCoro::Task<void> write = upsert(std::move(db), posFields(payment, isNew), reference);
    co_await write;
}

QCoro::Task<void> upsert(docdb::Database db, Map fields, QString reference) {
    // Replaces any "updated_at" the caller put in its fields.
    fields.insert(K::updatedAt, docdb::FieldValue::serverTimestamp());
    docdb::SetOptions merge;
    merge.merge = true;
    try {
        const docdb::DocumentReference ref = db.collection(kCollection).doc(reference);
        QCoro::Task<void> write = ref.set(fields, merge);
        co_await write;
    } catch (const std::exception& e) {
        // A record, not a gate: the payment's outcome never waits on it.
        qWarning("backend: mobile-money ledger write failed: %s", e.what());
    }
}

}  // namespace backend::DjomyPaymentLedger
