#pragma once

#include "orders/commande.h"

#include <QCoro/QCoroTask>
#include <QObject>

// The after-sale print sheet without its widgets: print or download the A4 invoice, print the
// mini receipt, or cancel. Each action closes the sheet before its job, except the receipt
// without a receipt printer, which keeps the sheet behind the no-printer message.
class AfterSalePrintSheetState : public QObject {
    Q_OBJECT
public:
    explicit AfterSalePrintSheetState(Commande commande, QObject* parent = nullptr);

    const Commande& commande() const { return commande_; }
    bool isClosed() const { return closed_; }
    bool showsNoPrinterMessage() const { return noPrinter_; }

    QCoro::Task<void> printInvoice();
    QCoro::Task<void> downloadInvoice();
    QCoro::Task<void> miniReceipt();
    // "OK" of the no-printer message: closes the message and the sheet.
    void acknowledgeNoPrinter();
    void cancel();

signals:
    void closeRequested();
    void noPrinterMessageRequested();

private:
    void close();
    Commande commande_;
    bool closed_ = false;
    bool noPrinter_ = false;
};
