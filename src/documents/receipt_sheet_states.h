#pragma once

#include "docdb/value.h"
#include "orders/commande.h"
#include "orders/mouvement_compte_client.h"
#include "printing/printer_io.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>

// What a receipt sheet shows around its jobs: the blocking wait dialog and the toasts.
struct ReceiptSheetFeedback {
    std::function<void()> showWait;
    std::function<void()> closeWait;
    std::function<void(const QString& message, const QString& title)> success;
    std::function<void(const QString& message, const QString& title)> error;
};

// The documents and prints a customer-account receipt sheet reaches.
struct CompteClientRecuPorts {
    std::function<bool()> hasCaisse;
    std::function<QCoro::Task<void>(Boutique, MouvementCompteClient, bool download)> generateA4;
    std::function<QCoro::Task<void>(Boutique, MouvementCompteClient)> printRollPdf;
    std::function<QCoro::Task<PrintOutcome>(Boutique, MouvementCompteClient)> printTicket;
    // The caisse station test, the A4 and roll producers, and the ticket on the caisse station.
    static CompteClientRecuPorts defaults();
};

// The action sheet of a deposit's or withdrawal's receipt without its widgets: the A4 printed
// or shared, or the till receipt, on the caisse printer when there is one, else as a roll PDF.
// Each action closes the sheet first; the ticket's success toast only when it reached the printer.
class CompteClientRecuSheetState : public QObject {
    Q_OBJECT
public:
    CompteClientRecuSheetState(Boutique shop, MouvementCompteClient mouvement, CompteClientRecuPorts ports,
                               ReceiptSheetFeedback feedback, QObject* parent = nullptr);
    QString title() const { return titleOf(mouvement_); }
    QString message() const { return messageOf(shop_, mouvement_); }
    static QString titleOf(const MouvementCompteClient& m);
    // The client's name, " · " and the amount.
    static QString messageOf(const Boutique& shop, const MouvementCompteClient& m);
    bool isClosed() const { return closed_; }

    QCoro::Task<void> printA4();
    QCoro::Task<void> shareA4();
    QCoro::Task<void> printThermal();
    void cancel();

signals:
    void closeRequested();

private:
    void close();
    // The wait dialog around the job; its failure in the error toast (false).
    QCoro::Task<bool> run(std::function<QCoro::Task<void>()> job);
    Boutique shop_;
    MouvementCompteClient mouvement_;
    CompteClientRecuPorts ports_;
    ReceiptSheetFeedback feedback_;
    bool closed_ = false;
};

struct PaymentReceiptPorts {
    std::function<bool()> hasCaisse;
    // The order's A4 receipt of the payment: printed, or shared with download.
    std::function<QCoro::Task<void>(Commande, bool download, docdb::Map paiement, qsizetype index)> generate;
    std::function<QCoro::Task<PrintOutcome>(Commande, docdb::Map paiement, qsizetype index)> printMiniReceipt;
    static PaymentReceiptPorts defaults();
};

// The print sheet of one payment of an order: its A4 receipt printed or downloaded, or its mini
// receipt on the caisse printer; without one the sheet stays behind the no-printer message.
// The three pass the same payment and index; a failure shows its text once the sheet is gone.
class PaymentReceiptSheetState : public QObject {
    Q_OBJECT
public:
    PaymentReceiptSheetState(Commande commande, docdb::Map paiement, qsizetype index, PaymentReceiptPorts ports,
                             ReceiptSheetFeedback feedback, QObject* parent = nullptr);
    bool isClosed() const { return closed_; }
    bool showsNoPrinterMessage() const { return noPrinter_; }

    QCoro::Task<void> printInvoice();
    QCoro::Task<void> downloadInvoice();
    QCoro::Task<void> miniReceipt();
    // "OK" of the no-printer message: it and the sheet close.
    void acknowledgeNoPrinter();
    void cancel();

signals:
    void closeRequested();
    void noPrinterMessageRequested();

private:
    // What a job needs once the sheet (and this state with it) may be gone.
    struct Job {
        PaymentReceiptPorts ports;
        ReceiptSheetFeedback feedback;
        Commande order;
        docdb::Map paiement;
        qsizetype index;
    };
    Job takeJob();  // and closes the sheet
    void close();
    QCoro::Task<void> invoice(bool download);
    Commande commande_;
    docdb::Map paiement_;
    qsizetype index_;
    PaymentReceiptPorts ports_;
    ReceiptSheetFeedback feedback_;
    bool closed_ = false;
    bool noPrinter_ = false;
};

namespace ReceiptSheets {
// A refusal's translated key, else the error's own text.
QString errorText(const std::exception& e);
}  // namespace ReceiptSheets
