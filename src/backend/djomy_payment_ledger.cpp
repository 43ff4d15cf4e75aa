#include "backend/djomy_payment_ledger.h"

#include <QDebug>

using docdb::Map;

namespace backend::DjomyPaymentLedger {

Map posFields(const PosPayment& p, bool isNew) {
    Map m;
    m.insert(QStringLiteral("source"), QStringLiteral("pos"));
    m.insert(QStringLiteral("boutique_id"), p.boutiqueId);
    m.insert(QStringLiteral("boutique_nom"), p.boutiqueNom);
    if (!p.entrepriseId.isEmpty()) m.insert(QStringLiteral("entreprise_id"), p.entrepriseId);
    m.insert(QStringLiteral("amount"), p.amount);
    m.insert(QStringLiteral("devise"), p.devise);
    m.insert(QStringLiteral("phone"), p.phone);
    m.insert(QStringLiteral("payment_method"), p.methodCode);
    m.insert(QStringLiteral("reference"), p.reference);
    m.insert(QStringLiteral("status"), p.status);
    if (!p.credentialsSource.isEmpty()) m.insert(QStringLiteral("credentials_source"), p.credentialsSource);
    if (isNew) m.insert(QStringLiteral("created_at"), docdb::FieldValue::serverTimestamp());
    return m;
}

QCoro::Task<void> recordPosPayment(docdb::Database db, PosPayment payment, bool isNew) {
    const QString reference = payment.reference;
    QCoro::Task<void> write = upsert(std::move(db), posFields(payment, isNew), reference);
    co_await write;
}

QCoro::Task<void> upsert(docdb::Database db, Map fields, QString reference) {
    fields.insert(QStringLiteral("updated_at"), docdb::FieldValue::serverTimestamp());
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
