#pragma once

#include "docdb/database.h"
#include "ledger/ledger_batch.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// A defective return on a stored order as its area leaves it, before anything is written: the
// product and quantity, its stock effect, its refund, and the area's own documents. SaleWrite
// checks it against the order read afresh and writes the order's part, the stock, the cash and
// those documents in one batch.
struct OrderReturnDraft {
    Boutique shop;        // the order's: its profit rules, the cash session the refund leaves
    docdb::Map shown;     // the order as the caller holds it, with "id"
    QString produitId;
    qint64 quantite = 0;
    // Of the product, by the return documents that count: a till whose counters have not
    // reached the order yet still holds them.
    qint64 returnedByDocuments = 0;

    bool tracksStock = false;  // "stock_defaut" rises by the quantity
    bool exchange = false;     // and the replacement leaves the shop floor, mirrored online

    struct Refund {
        qint64 montant = 0;
        docdb::Map entry;     // the payment line, with its return's marks
        QString description;  // the cash transaction's
        QDateTime at;
    };
    std::optional<Refund> refund;

    // The return's own document, set in the batch; its id names the refund's cash transaction.
    docdb::DocumentReference returnDoc;
    docdb::Map returnData;
    // The area's further writes into the same batch (the credit note's deposit).
    std::function<QCoro::Task<void>(LedgerBatch&)> others;

    QString batchTag;
};
