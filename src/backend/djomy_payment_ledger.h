#pragma once

#include "docdb/database.h"
#include "foundation/collections.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace backend {

// "paiements_djomy": one document per payment reference, written by the back end alone (a
// device could otherwise write itself a success); devices of the shop read it.
namespace DjomyPaymentLedger {

inline const QString& kCollection = Collections::paiementsDjomy;

struct PosPayment {
    qint64 amount = 0;
    QString boutiqueId;
    QString boutiqueNom;
    QString credentialsSource;  // "boutique" or "global"
    QString devise;
    QString entrepriseId;
    QString methodCode;
    QString phone;
    QString reference;
    QString status;  // the creation's status, then "SUCCESS" or "FAILED"
};

// The entry's fields in their order; "created_at" only for a new one.
docdb::Map posFields(const PosPayment& p, bool isNew);
// Merged into the reference's document with a fresh "updated_at"; a failure is swallowed.
QCoro::Task<void> recordPosPayment(docdb::Database db, PosPayment payment, bool isNew = false);
QCoro::Task<void> upsert(docdb::Database db, docdb::Map fields, QString reference);

}  // namespace DjomyPaymentLedger

}  // namespace backend
