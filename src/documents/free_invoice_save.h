#pragma once

#include "docdb/value.h"
#include "orders/commande.h"
#include "sale/sale_write.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class FreeInvoiceState;

// Saving the free-invoice editor: the order document and, at most, one cash transaction in
// one batch tagged "freeInvoice.save" (written by the sale core's SaleWrite), then the purchase SMS and the report. The questions go
// through an interface the screen implements, so every path runs headless. Nothing is
// written before the commit; a stop or a failure leaves the database and the editor as they
// were.
namespace FreeInvoiceSave {

inline const QString batchTag = QStringLiteral("freeInvoice.save");

class Questions : public SaleWrite::Questions {
public:
    // "Enregistrer la facture" or, for an edit, "Modifier la facture": true to go on.
    virtual QCoro::Task<bool> confirmSave(bool edit) = 0;
    // An edited order whose customer changed: true saves it as a new order.
    QCoro::Task<bool> confirmClientChangedCreateNew(QString numero, bool proformat) override = 0;
    // The cash-session checkpoint of a sale (the screen asks its CashGuard).
    virtual QCoro::Task<bool> guardSale(Boutique shop) = 0;
    // The blocking wait dialog, from the questions to the report.
    virtual void setWaiting(bool) {}
};

// The purchase SMS; by default the shop's own account through the back end.
using SmsSender = std::function<QCoro::Task<bool>(Boutique, Commande)>;

struct Outcome {
    bool saved = false;
    bool closeEditor = false;  // an edit closes the editor; a new invoice empties it
    QString title;             // empty: a silent stop
    QString message;
    bool error = false;
    QString orderId;
    docdb::Map commande;  // the written map with its "id"
};

// The report's lines as the success toast shows them.
QString report(bool opened, const QString& numero, qint64 ttc, qint64 paid, const QString& devise,
               std::optional<bool> smsSent);

QCoro::Task<Outcome> save(FreeInvoiceState& state, Questions& questions, const SaleWrite& writer, SmsSender sendSms = {});

}  // namespace FreeInvoiceSave
