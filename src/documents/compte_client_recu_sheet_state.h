#pragma once

#include "docdb/value.h"
#include "documents/print_sheet_state.h"
#include "orders/commande.h"
#include "orders/mouvement_compte_client.h"
#include "printing/printer_io.h"
#include "printing/tickets/print_sources.h"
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
    static CompteClientRecuPorts defaults(PrintSources sources);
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
    static PaymentReceiptPorts defaults(PrintSources sources);
    // The print sheet's jobs for one payment: the three pass the same payment and index.
    PrintSheetPorts bind(Commande commande, docdb::Map paiement, qsizetype index) const;
};

namespace ReceiptSheets {
// A refusal's translated key, else the error's own text.
QString errorText(const std::exception& e);
}  // namespace ReceiptSheets
