#pragma once

#include "docdb/value.h"
#include "docdb/database.h"
#include "ledger/ledger_entry.h"
#include "session/boutique.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Payments on the credit of stored orders as a screen leaves them, before anything is written:
// one entry on each order and the one cash transaction they make together. SaleWrite writes each
// order's patch as field values, with its profit figures, and the transaction, in one batch.
struct OrderPaymentDraft {
    Boutique shop;  // the screen's: the profit rules, the day's sessions

    struct Order {
        docdb::Map stored;  // as the screen holds it, with its "id"
        docdb::Map entry;   // the payment line (PaymentHelpers::buildPaiementEntry)
        qint64 amount = 0;
        qint64 tip = 0;
        docdb::Map extra;  // absolute fields besides the payment's ("pro_format", today's dates)
    };
    std::vector<Order> orders;

    struct Cash {
        bool posts = true;  // an archived order's payment moves no cash
        qint64 amount = 0;
        QString transactionId;
        QString description;
        QDateTime at;
        // That day's session (dayCashier's first) instead of the device's open one; none refuses.
        std::optional<QDate> day;
        std::optional<QString> dayCashier;
    } cash;

    QString batchTag;
    // The caller's own writes that stand or fall with the payments, in the writer's one batch.
    LedgerEntries alsoWrites;
    // Awaited within the offline-safe bound, a refusal then thrown; else started and left to run.
    bool awaited = false;
};

// One correction of a recorded payment, checked against the order as the database holds it.
struct PaymentCorrection {
    enum class Kind { Change, Removal };
    Kind kind = Kind::Change;
    Boutique shop;
    docdb::Map shownOrder;  // the order as the screen shows it, with its "id"
    docdb::Map shownEntry;  // the entry the user chose, and its index in the list shown
    qsizetype shownIndex = 0;
    // A change's new payment.
    QString methode;
    qint64 montant = 0;
    std::optional<QString> noCheque;
};
