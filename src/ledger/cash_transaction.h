#pragma once

#include "docdb/database.h"

#include <QDateTime>
#include <QString>

// One signed movement of a cash session as the ledger writes it: a document of its own under
// the session, set under its id (CashTransactionIds), and the session's totals moved by
// increments, so a batch sent again stores it once and tills posting at once both count.
struct CashTransaction {
    QString sessionId;  // caisses/{sessionId}, already resolved by the caller
    QString id;
    qint64 amount = 0;  // positive into the drawer, negative out of it
    QString type;       // the text the session's history shows
    QDateTime at;
    qint64 sequence = 0;  // nextSequence(): its place in the session's history

    // The device's time in milliseconds, past the last one given in this process, so two
    // transactions added in the same millisecond keep their order.
    static qint64 nextSequence(const QDateTime& now);

    // The stored map: transactionId, amount, type, timestamp.
    docdb::Map toMap() const;
    void queue(docdb::WriteBatch& batch, const docdb::Database& db) const;
};
